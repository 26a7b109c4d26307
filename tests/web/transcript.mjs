// The canonical dialogue as its user sees it, written out here on its own:
// X = 1 2 3 4 5 6 and Y = 1 3 2 5 4 6, lines ending in "\n". On a terminal,
// and in the page, each answer stands after its prompt; from a file or a
// pipe nothing is echoed, and the prompts of a vector stand on one line.
export const X = ['1', '2', '3', '4', '5', '6'];
export const Y = ['1', '3', '2', '5', '4', '6'];
export const answers = [...X, ...Y];

const prompt = (i) => `${i + 1} - я компонента: `;

function entry(title, values, echo) {
  const prompts = values.map((v, i) => (echo ? `${prompt(i)}${v}\n` : prompt(i))).join('');
  return `${title}\nВведите координаты вектора.\n${prompts}Ввод закончен.\n`;
}

function listing(title, values) {
  return `${title}\nТекущие координаты вектора:\n${values.map((v, i) => `${prompt(i)}${v}\n`).join('')}Вывод закончен.\n`;
}

export function dialogue({ echo }) {
  return entry('Вектор Х', X, echo) + entry('Вектор Y', Y, echo) + listing('Вектор Х', X) + listing('Вектор Y', Y) +
    'Результат Вычисления:  0.89\n' +
    'номер максимальной компоненты X = 6\nномер минимальной компоненты X = 1\n' +
    'максимальная компонента X = 6\nминимальной компонента X = 1\n' +
    'номер максимальной компоненты Y = 6\nномер минимальной компоненты Y = 1\n' +
    'максимальная компонента Y = 6\nминимальной компонента Y = 1\n' +
    'Скалярное произведение X и Y = 89\n';
}
