/*
 * Builds a hidden name from at most 200 bytes of the given one, drawing new random letters on each
 * call so a caller can retry after a clash.
 */
#include "wad/platform.hpp"

#include <random>

std::string hidden_name_for(const std::string& name) {
    static std::random_device seed;
    static std::mt19937_64 random(seed());
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Short enough for every file system's name limit.
    std::string hidden = ".";
    hidden.append(name, 0, 200);
    hidden += ".mapquill-";
    for (int i = 0; i < 6; ++i)
        hidden += letters[random() % (sizeof letters - 1)];
    return hidden;
}
