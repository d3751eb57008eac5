#pragma once

#include <QString>

#include <array>

namespace zcv {

// The recipe and system parameters the utility knows, in the order their values stand in the
// backup files. System parameter p (from 0) has the number 101 + p.
struct ParameterTables
{
    std::array<qint16, 31> RecipeParamNumbers{};
    std::array<QString, 31> RecipeParamNames;
    qint16 RecipeParamCount = 0;
    std::array<QString, 51> SystemParamNames;
    qint16 SystemParamCount = 0;

    static constexpr int FirstSystemParameter = 101;
    // "Password": a secret, never shown or printed.
    static constexpr int PasswordParameter = 104;
};

// The tables, filled.
ParameterTables InitParameterTables();

// The tables every job reads: filled on first use, from any thread, and read-only after.
const ParameterTables& parameterTables();

} // namespace zcv
