#pragma once

#include "engine/chords/KrRelaxedAtomic.h"
#include <JuceHeader.h>
#include <type_traits>

// What a field of a pad or voice takes part in. Each field is described once, in its record's
// field table (KrPadSettings::forEachField, KrChordVoice::forEachField); copying pads, pad
// resets, undo and the stored form all run over that table. Adding a field is one table row.
namespace KrFieldUse
{
enum : unsigned
{
    copied = 1u << 0,  // copied when a pad is assigned onto another
    undone = 1u << 1,  // put back by undo and redo
    reset = 1u << 2,   // set back to its default by a pad reset
    written = 1u << 3, // written as an attribute of the stored form, in table order
    read = 1u << 4,    // read back from that attribute by the table's rules
    stored = written | read,
    indexed = 1u << 5, // a read value outside [minimum, maximum] keeps the fallback (else clamped)
};
} // namespace KrFieldUse

// One row of a field table: the attribute name in the stored form (null for fields it does not
// hold), the member, its uses and, for numbers, the range a read value must keep to. A relaxed
// atomic member is stored and read as its plain value.
template <typename Record, typename T>
struct KrField
{
    using Value = typename KrPlainValue<T>::type;
    using Limit = std::conditional_t<std::is_floating_point_v<Value>, double, int>;

    const char* attribute;
    T Record::*member;
    unsigned uses;
    Limit minimum {}, maximum {};

    bool has (unsigned use) const noexcept { return (uses & use) == use; }
};

template <typename Record, typename T>
constexpr KrField<Record, T> krField (const char* attribute, T Record::*member, unsigned uses,
                                      typename KrField<Record, T>::Limit minimum = {},
                                      typename KrField<Record, T>::Limit maximum = {})
{
    return { attribute, member, uses, minimum, maximum };
}

// Copies the fields of a record that have the use.
template <typename Record>
void copyFields (const Record& from, Record& to, unsigned use)
{
    Record::forEachField ([&] (const auto& field) {
        if (field.has (use))
            to.*field.member = from.*field.member;
    });
}
