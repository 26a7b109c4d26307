// What the program and the page say, written out here on their own, once:
// every expected output of the page's tests is built from these. Lines end
// in "\n".
//
// The canonical dialogue: X = 1 2 3 4 5 6 and Y = 1 3 2 5 4 6. On a
// terminal, and in the page, each answer stands after its prompt; from a
// file or a pipe nothing is echoed, and the prompts of a vector stand on one
// line.
export const X = ['1', '2', '3', '4', '5', '6'];
export const Y = ['1', '3', '2', '5', '4', '6'];
export const answers = [...X, ...Y];

// The prompt for component `n`, 1 to 6.
export const prompt = (n) => `${n} - я компонента: `;
export const TITLE_X = 'Вектор Х';
const TITLE_Y = 'Вектор Y';
const REQUEST = 'Введите координаты вектора.';
export const ENTRY_END = 'Ввод закончен.';
export const DIVISION_BY_ZERO = 'Результат Вычисления: Ошибка! Деление на 0!';
export const scalarProduct = (value) => `Скалярное произведение X и Y = ${value}`;
// What a run has written, with its own CR LF line ends, when it first
// waits for a line.
export const FIRST_READ = `${TITLE_X}\r\n${REQUEST}\r\n${prompt(1)}`;

function entry(title, values, echo) {
  const prompts = values.map((v, i) => (echo ? `${prompt(i + 1)}${v}\n` : prompt(i + 1))).join('');
  return `${title}\n${REQUEST}\n${prompts}${ENTRY_END}\n`;
}

function listing(title, values) {
  return `${title}\nТекущие координаты вектора:\n${values.map((v, i) => `${prompt(i + 1)}${v}\n`).join('')}Вывод закончен.\n`;
}

export function dialogue({ echo }) {
  return entry(TITLE_X, X, echo) + entry(TITLE_Y, Y, echo) + listing(TITLE_X, X) + listing(TITLE_Y, Y) +
    'Результат Вычисления:  0.89\n' +
    'номер максимальной компоненты X = 6\nномер минимальной компоненты X = 1\n' +
    'максимальная компонента X = 6\nминимальной компонента X = 1\n' +
    'номер максимальной компоненты Y = 6\nномер минимальной компоненты Y = 1\n' +
    'максимальная компонента Y = 6\nминимальной компонента Y = 1\n' +
    `${scalarProduct(89)}\n`;
}

// The page's lines while X is entered, `values` answered: its title, the
// request, each answer after its prompt and, while the run waits for the
// next, that prompt.
export function enteringX(values, { waiting = true } = {}) {
  const lines = [TITLE_X, REQUEST, ...values.map((v, i) => `${prompt(i + 1)}${v}`)];
  return waiting ? [...lines, prompt(values.length + 1).trimEnd()] : lines;
}

// The page's own words at the end of a run: how it ended, and after a
// failure what went wrong.
export const SUCCESS = 'Программа завершилась успешно. Код завершения: 0.';
export const FAILURE = 'Программа завершилась с ошибкой. Код завершения: 1.';
export const INTERRUPTED = 'Программа прервана сочетанием Ctrl+C. Код завершения: 130.';
export const AGAIN = 'Запустить снова';
export const failure = (cause) => `${FAILURE}\n${cause}`;
export const notAnInteger = (line) => `Ошибка ввода: строка «${line}» — не целое число.`;
export const outOfRange = (number) =>
  `Ошибка ввода: число «${number}» вне диапазона 32-битных целых чисел, от -2147483648 до 2147483647.`;
export const hexOutOfRange = (number) => `Ошибка ввода: число «${number}» вне диапазона 32-битных целых чисел: ` +
  'в шестнадцатеричной записи не больше 8 значащих цифр.';
export const tooLong = (number) =>
  `Ошибка ввода: число «${number}» длиннее 32 знаков, а программа читает числа не длиннее 32 знаков.`;
export const NO_INTEGER = 'Ошибка ввода: введено не целое число.';
export const OTHER_FAILURE = 'Программа завершилась из-за ошибки; её сообщение выше, на английском.';
