// The program's constants: the size of a vector and every text of the
// dialogue, each with its length in Windows-1251 bytes checked here.
#pragma once

#include <cstdint>

#include "vektor/windows1251.h"

namespace vektor {

inline constexpr std::int32_t VektorSize = 6;

// The first title ends in the Cyrillic capital Ha (byte D5), the second in
// the Latin Y; every X and Y of the labels below is Latin.
inline constexpr Windows1251Text kTitleX{u8"Вектор Х"};
inline constexpr Windows1251Text kTitleY{u8"Вектор Y"};
static_assert(kTitleX.size() == 8 && kTitleX.view()[7] == '\xD5');
static_assert(kTitleY.size() == 8 && kTitleY.view()[7] == 'Y');

inline constexpr Windows1251Text kEnterTitle{u8"Введите координаты вектора."};
inline constexpr Windows1251Text kComponentText{u8" - я компонента: "};
inline constexpr Windows1251Text kEnterDone{u8"Ввод закончен."};
inline constexpr Windows1251Text kListTitle{u8"Текущие координаты вектора:"};
inline constexpr Windows1251Text kListDone{u8"Вывод закончен."};
static_assert(kEnterTitle.size() == 27);
static_assert(kComponentText.size() == 17 && kComponentText.view()[3] == '\xFF');
static_assert(kEnterDone.size() == 14);
static_assert(kListTitle.size() == 27);
static_assert(kListDone.size() == 15);

inline constexpr Windows1251Text kResultLabel{u8"Результат Вычисления: "};
inline constexpr Windows1251Text kDivisionByZero{u8"Ошибка! Деление на 0!"};
static_assert(kResultLabel.size() == 22);
static_assert(kDivisionByZero.size() == 21);

inline constexpr Windows1251Text kMaxIndexX{u8"номер максимальной компоненты X = "};
inline constexpr Windows1251Text kMinIndexX{u8"номер минимальной компоненты X = "};
inline constexpr Windows1251Text kMaxValueX{u8"максимальная компонента X = "};
inline constexpr Windows1251Text kMinValueX{u8"минимальной компонента X = "};
inline constexpr Windows1251Text kMaxIndexY{u8"номер максимальной компоненты Y = "};
inline constexpr Windows1251Text kMinIndexY{u8"номер минимальной компоненты Y = "};
inline constexpr Windows1251Text kMaxValueY{u8"максимальная компонента Y = "};
inline constexpr Windows1251Text kMinValueY{u8"минимальной компонента Y = "};
inline constexpr Windows1251Text kScalarProductXY{u8"Скалярное произведение X и Y = "};
static_assert(kMaxIndexX.size() == 34 && kMaxIndexY.size() == 34);
static_assert(kMinIndexX.size() == 33 && kMinIndexY.size() == 33);
static_assert(kMaxValueX.size() == 28 && kMaxValueY.size() == 28);
static_assert(kMinValueX.size() == 27 && kMinValueY.size() == 27);
static_assert(kScalarProductXY.size() == 31);

}  // namespace vektor
