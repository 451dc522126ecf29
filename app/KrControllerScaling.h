#pragma once

// How a MIDI-learned controller value (0..127) maps onto what it drives. Integer division: 127
// reaches the last entry, and every entry gets a band of values.
namespace KrControllerScaling
{
// An index into a table of `count` entries.
constexpr int toIndex (int value, int count) noexcept
{
    return value * (count - 1) / 127;
}

// 0..1, for delays and the strum.
constexpr double toUnit (int value) noexcept
{
    return value / 127.0;
}

// A voice's free repeat speed, 0.01..20 Hz.
constexpr double toFreeSpeedHz (int value) noexcept
{
    return 0.01 + value * 19.99 / 127.0;
}
} // namespace KrControllerScaling
