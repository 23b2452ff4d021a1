// The dish table: the one place where a level number (the dish, 0..7) becomes the dish's
// ingredient ids in slot order. Ingredient ids index kIngredientNames (core/game_data.h).
// The picking screen, the preparation station, the wok, the pot and the meal all read it.
#pragma once

inline constexpr int kDishCount = 8;
inline constexpr int kMaxDishIngredients = 3;

// How many ingredients each dish needs (2 or 3).
inline constexpr int dishIngredientCount[kDishCount] = {2, 3, 2, 2, 2, 3, 2, 2};

// The ingredient ids of each dish in slot order; a two-ingredient dish has 0 in its third
// entry, which is never read.
inline constexpr int dishIngredients[kDishCount][kMaxDishIngredients] = {
    {8, 0, 0},     // 0 eggplant, bean (stir-fry)
    {20, 5, 22},   // 1 redradish, corn, spareribs (soup)
    {25, 7, 0},    // 2 tomato, egg (stir-fry)
    {18, 17, 0},   // 3 potato, pork (stir-fry)
    {3, 14, 0},    // 4 chicken, peanut (stir-fry)
    {6, 18, 20},   // 5 cucumber, potato, redradish (stir-fry)
    {7, 10, 0},    // 6 egg, laver (soup)
    {13, 24, 0},   // 7 pakchoi, tofu (soup)
};

// The cooking rule: bit `level` of 0x3D set (levels 0, 2, 3, 4, 5) goes to the wok, the others
// (1, 6, 7) to the pot.
inline constexpr bool dishIsFried(int level) { return ((0x3D >> level) & 1) != 0; }
