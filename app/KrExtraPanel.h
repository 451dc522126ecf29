#pragma once

#include <cstdint>

// Which page covers the editor's work area.
enum class KrExtraPanel : std::uint8_t
{
    none = 0,
    info = 1,
    settings = 2,
    sounds = 3
};
