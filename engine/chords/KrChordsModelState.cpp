// The chords model's stored form: the "chordsModel", "keepOnPresetSwitchList" and "RANDOMLIST"
// elements of presets and of the host state.
//
// Documents are outside input. Every number is parsed strictly and checked against the range of
// the field it goes to before it is used: an index outside its table, or text that is not a
// number, keeps the field's default; a magnitude (velocity, delay, strum, speed, note) is
// clamped into its range. A broken or hostile element can therefore never leave a value that a
// later audio block would use out of bounds. Documents written by this model read back exactly.

#include "engine/chords/KrChordsModel.h"
#include "engine/tables/IdentifierStrings.h"
#include <limits>
#include <optional>

namespace
{
namespace Tag
{
const juce::String chordsModel { "chordsModel" };
const juce::String keepList { "keepOnPresetSwitchList" };
const juce::String randomList { "RANDOMLIST" };
const juce::String scale { "scale" };
const juce::String retriggerOptions { "retriggerOptions" };
const juce::String scaleItem { "scaleItem" };
const juce::String rootScaleItem { "rootScaleItem" };
const juce::String chords { "chords" };
const juce::String chordPrefix { "chord" };
const juce::String voicePrefix { "voice" };
const juce::String includedDivisions { "availableRepeaterIndexForRetrigger" };
const juce::String divisionItem { "repeaterSepeedIndex" };
const juce::String includedChordTypes { "availableChordIndexForRetrigger" };
const juce::String chordTypeItem { "ChordItem" };
} // namespace Tag

// The identifier lists are counted with eight bits in the stored form.
constexpr int maxListEntries = 255;

constexpr int numOctaveChoices = 3;

//==============================================================================================
// Strict number parsing: the whole attribute (white space around it aside) must be a number.

// Values far outside int are kept saturated, so they still compare as out of range.
std::optional<juce::int64> parseInteger (const juce::String& text)
{
    constexpr juce::int64 saturation = (juce::int64) 1 << 40;
    auto p = text.trim().getCharPointer();
    bool negative = false;

    if (*p == '-' || *p == '+')
        negative = (*p++ == '-');

    if (p.isEmpty())
        return {};

    juce::int64 value = 0;

    for (; ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c < '0' || c > '9')
            return {};

        value = juce::jmin (saturation, value * 10 + (juce::int64) (c - '0'));
    }

    return negative ? -value : value;
}

bool isDecimalNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    int digits = 0;

    auto skipDigits = [&p] {
        int count = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
            ++count;

        return count;
    };

    if (*p == '-' || *p == '+')
        ++p;

    digits += skipDigits();

    if (*p == '.')
    {
        ++p;
        digits += skipDigits();
    }

    if (digits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;

        if (*p == '-' || *p == '+')
            ++p;

        if (skipDigits() == 0)
            return false;
    }

    return p.isEmpty();
}

std::optional<double> parseDouble (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (! isDecimalNumber (trimmed))
        return {};

    const auto value = trimmed.getDoubleValue();
    return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
}

//==============================================================================================
// Reading attributes. "fallback" is the field's default when the attribute is missing, is not
// a number, or (for indices) is outside its table.

std::optional<juce::int64> readInteger (const juce::XmlElement& e, const juce::String& name)
{
    if (! e.hasAttribute (name))
        return {};

    return parseInteger (e.getStringAttribute (name));
}

int readInRange (const juce::XmlElement& e, const juce::String& name, int fallback, int minimum, int maximum)
{
    const auto value = readInteger (e, name);
    return value && *value >= minimum && *value <= maximum ? (int) *value : fallback;
}

int readIndex (const juce::XmlElement& e, const juce::String& name, int fallback, int tableSize)
{
    return readInRange (e, name, fallback, 0, tableSize - 1);
}

int readClampedInt (const juce::XmlElement& e, const juce::String& name, int fallback, int minimum, int maximum)
{
    const auto value = readInteger (e, name);
    return value ? (int) juce::jlimit ((juce::int64) minimum, (juce::int64) maximum, *value) : fallback;
}

double readClampedDouble (const juce::XmlElement& e, const juce::String& name, double fallback,
                          double minimum, double maximum)
{
    const auto value = e.hasAttribute (name) ? parseDouble (e.getStringAttribute (name)) : std::nullopt;
    return value ? juce::jlimit (minimum, maximum, *value) : fallback;
}

bool readBool (const juce::XmlElement& e, const juce::String& name, bool fallback)
{
    return e.getBoolAttribute (name, fallback);
}

// The n-th (from 0) child with the tag, or null.
const juce::XmlElement* childWithTag (const juce::XmlElement& parent, const juce::String& tag, int n = 0)
{
    for (const auto* child : parent.getChildWithTagNameIterator (tag))
        if (n-- == 0)
            return child;

    return nullptr;
}

void setBool (juce::XmlElement& e, const juce::String& name, bool value)
{
    e.setAttribute (name, value ? 1 : 0);
}

//==============================================================================================
// Table fields (see KrField.h). Octave choices are stored as their index, note divisions as
// numbers; "fallback" is what a missing or unreadable attribute gives.
template <typename T>
auto toStored (T value)
{
    if constexpr (std::is_same_v<T, KrOctaveOptions>)
        return octaveIndex (value);
    else if constexpr (std::is_same_v<T, bool> || std::is_floating_point_v<T>)
        return value;
    else
        return (int) value;
}

template <typename T>
T fromStored (int value)
{
    if constexpr (std::is_same_v<T, KrOctaveOptions>)
        return octaveOptionFromIndex (value);
    else
        return (T) value;
}

template <typename Field>
constexpr bool isListField = ! std::is_scalar_v<typename std::decay_t<Field>::Value>;

template <typename Field>
void writeField (juce::XmlElement& e, const Field& field, const typename Field::Value& value)
{
    if constexpr (std::is_same_v<typename Field::Value, bool>)
        setBool (e, field.attribute, value);
    else
        e.setAttribute (field.attribute, toStored (value));
}

// The field's value when the element gives one that can be read; none when the attribute is
// missing, is not a number or (for indices) is outside its table.
template <typename Field>
std::optional<typename Field::Value> readGivenField (const juce::XmlElement& e, const Field& field)
{
    using T = typename Field::Value;

    if (! e.hasAttribute (field.attribute))
        return {};

    if constexpr (std::is_same_v<T, bool>)
    {
        return readBool (e, field.attribute, false);
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        const auto value = parseDouble (e.getStringAttribute (field.attribute));
        return value ? std::optional<T> ((T) juce::jlimit ((double) field.minimum, (double) field.maximum, *value)) : std::nullopt;
    }
    else
    {
        const auto value = readInteger (e, field.attribute);

        if (! value || (field.has (KrFieldUse::indexed) && (*value < field.minimum || *value > field.maximum)))
            return {};

        return fromStored<T> ((int) juce::jlimit ((juce::int64) field.minimum, (juce::int64) field.maximum, *value));
    }
}

template <typename Field>
typename Field::Value readField (const juce::XmlElement& e, const Field& field, const typename Field::Value& fallback)
{
    return readGivenField (e, field).value_or (fallback);
}

// Writes the record's written fields, in table order.
template <typename Record>
void writeFields (juce::XmlElement& e, const Record& record)
{
    Record::forEachField ([&] (const auto& field) {
        if constexpr (! isListField<decltype (field)>)
            if (field.has (KrFieldUse::written))
                writeField (e, field, record.*field.member);
    });
}

// Reads the record's read fields; "fallbacks" gives each one's value for a missing attribute.
template <typename Record>
void readFields (const juce::XmlElement& e, Record& record, const Record& fallbacks)
{
    Record::forEachField ([&] (const auto& field) {
        if constexpr (! isListField<decltype (field)>)
            if (field.has (KrFieldUse::read))
                record.*field.member = readField (e, field, fallbacks.*field.member);
    });
}

// Reads the fields the element gives into the record and marks them, one bit per row of the
// record's field table; the others are left as they are.
template <typename Record, size_t Rows>
void readGivenFields (const juce::XmlElement& e, Record& record, std::bitset<Rows>& given)
{
    size_t row = 0;

    Record::forEachField ([&] (const auto& field) {
        if constexpr (! isListField<decltype (field)>)
            if (field.has (KrFieldUse::read))
                if (const auto value = readGivenField (e, field))
                {
                    record.*field.member = *value;
                    given.set (row);
                }

        jassert (row < Rows);
        ++row;
    });
}

// Copies the fields marked by readGivenFields.
template <typename Record, size_t Rows>
void copyGivenFields (const Record& from, Record& to, const std::bitset<Rows>& given)
{
    size_t row = 0;

    Record::forEachField ([&] (const auto& field) {
        if (given[row++])
            to.*field.member = from.*field.member;
    });
}

//==============================================================================================
// Flag lists stored as items with "index" and "active". Items are applied in document order
// with the list rules (a store past the end appends); a negative index is skipped, and an index
// past the list's table is refused by the list itself.
template <int Capacity>
void writeFlagItems (juce::XmlElement& parent, const juce::String& itemTag, const KrFixedList<bool, Capacity>& flags)
{
    for (int i = 0; i < flags.size(); ++i)
    {
        auto* item = parent.createNewChildElement (itemTag);
        item->setAttribute ("index", i);
        setBool (*item, "active", flags.getUnchecked (i));
    }
}

template <int Capacity>
KrStoredChordsState::FlagItems<Capacity> readFlagItems (const juce::XmlElement& parent, const juce::String& itemTag)
{
    KrStoredChordsState::FlagItems<Capacity> flags;

    for (const auto* item : parent.getChildWithTagNameIterator (itemTag))
    {
        const auto active = readBool (*item, "active", false);
        const auto index = readInteger (*item, "index").value_or (0);

        if (juce::isPositiveAndBelow (index, (juce::int64) Capacity))
            flags.add ((int) index, active);
    }

    return flags;
}

//==============================================================================================
// Identifier lists: "listSize", then "componentID0", "componentID1", ...
void writeIdList (juce::XmlElement& e, const juce::StringArray& ids)
{
    const auto count = juce::jmin (ids.size(), maxListEntries);
    e.setAttribute ("listSize", count);

    for (int i = 0; i < count; ++i)
        e.setAttribute ("componentID" + juce::String (i), ids[i]);
}

// The entries the element names that are identifiers of the program, in the order of their
// numbers, each once; other names are dropped. A count the element does not give (or gives as
// no number) is the live list's size, which only putting the list in place knows: up to the form's
// limit are read then. The count is bounded by that limit, so a huge "listSize" cannot stall the
// load.
KrStoredChordsState::IdList readIdList (const juce::XmlElement& e, int roomForTheResult)
{
    KrStoredChordsState::IdList list;

    if (const auto count = readInteger (e, "listSize"))
        list.count = (int) juce::jlimit ((juce::int64) 0, (juce::int64) maxListEntries, *count);

    for (int i = 0; i < list.count.value_or (maxListEntries); ++i)
    {
        const auto id = e.getStringAttribute ("componentID" + juce::String (i));

        if (id.isNotEmpty() && KrIds::all.contains (id) && ! list.ids.contains (id))
        {
            list.ids.add (id);
            list.indices.push_back (i);
        }
    }

    list.room.ensureStorageAllocated (juce::jmax (roomForTheResult, list.ids.size()));
    return list;
}

// The list's first entries the count takes, put in place of the live list (the keep list).
void replaceIds (KrStoredChordsState::IdList& list, juce::StringArray& live) noexcept
{
    const auto taken = list.numTaken (live.size());

    if (taken == list.ids.size())
    {
        live.swapWith (list.ids);
        return;
    }

    list.room.clearQuick();

    for (int i = 0; i < taken; ++i)
        list.room.add (list.ids[i]);

    live.swapWith (list.room);
}

// The list's first entries the count takes, added to the live list where it lacks them and has
// room for them (the global-random list: a load only adds to it).
void addIds (KrStoredChordsState::IdList& list, juce::StringArray& live) noexcept
{
    const auto taken = list.numTaken (live.size());
    int missing = 0;

    for (int i = 0; i < taken; ++i)
        if (! live.contains (list.ids[i]))
            ++missing;

    if (missing == 0 || live.size() >= maxListEntries)
        return;

    list.room.clearQuick();

    for (const auto& id : live)
        list.room.add (id);

    for (int i = 0; i < taken && list.room.size() < maxListEntries; ++i)
        if (! list.room.contains (list.ids[i]))
            list.room.add (list.ids[i]);

    live.swapWith (list.room);
}

//==============================================================================================
// One voice. A missing attribute keeps the voice's value, but for the index and the free-speed
// range.
void writeVoice (juce::XmlElement& chord, const KrChordVoice& v, int voiceIndex)
{
    writeFields (*chord.createNewChildElement (Tag::voicePrefix + juce::String (voiceIndex)), v);
}

KrStoredChordsState::Voice readVoice (const juce::XmlElement& e, int voiceIndex)
{
    KrStoredChordsState::Voice voice;
    voice.present = true;
    auto& v = voice.values;
    readGivenFields (e, v, voice.attributesGiven);
    v.index = readIndex (e, "index", voiceIndex, KrTableSizes::numVoices);

    const KrChordVoice defaults;
    constexpr auto minHz = KrChordVoice::minFreeSpeedHz, maxHz = KrChordVoice::maxFreeSpeedHz;
    v.repeaterFreeSpeedHzRangeMin = readClampedDouble (e, "repeaterFreeSpeedHzRangeMin", defaults.repeaterFreeSpeedHzRangeMin, minHz, maxHz);
    v.repeaterFreeSpeedHzRangeMax = readClampedDouble (e, "repeaterFreeSpeedHzRangeMax", defaults.repeaterFreeSpeedHzRangeMax, minHz, maxHz);
    v.repeaterFreeSpeedHzRangeMin = juce::jmin (v.repeaterFreeSpeedHzRangeMin, v.repeaterFreeSpeedHzRangeMax);
    return voice;
}

//==============================================================================================
// One pad. A missing attribute gives the pad's default.
void writePad (juce::XmlElement& chords, const KrPadSettings& pad, int padIndex)
{
    auto* e = chords.createNewChildElement (Tag::chordPrefix + juce::String (padIndex));
    e->setAttribute ("index", padIndex);
    writeFields<KrPadSettings> (*e, pad);

    for (int v = 0; v < KrChord::numVoices; ++v)
    {
        const auto& voice = pad.voices[(size_t) v];
        writeVoice (*e, voice, v);
        writeFlagItems (*e->createNewChildElement (Tag::includedDivisions), Tag::divisionItem,
                        voice.availableRepeaterIndexForRetrigger);
    }

    writeFlagItems (*e->createNewChildElement (Tag::includedChordTypes), Tag::chordTypeItem,
                    pad.availableChordIndexForRetrigger);
}

KrStoredChordsState::Pad readPad (const juce::XmlElement& chords, int padIndex)
{
    KrStoredChordsState::Pad stored;
    const auto* e = chords.getChildByName (Tag::chordPrefix + juce::String (padIndex));

    if (e == nullptr)
        return stored;

    stored.present = true;
    auto& pad = stored.values;
    readFields<KrPadSettings> (*e, pad, KrPadSettings (padIndex));

    // The three locks have no attributes of their own: they follow the link flags, as in every
    // document written so far.
    pad.lockOctActive = pad.linkOctActive;
    pad.lockDelayActive = pad.linkDelayActive;
    pad.lockVelocityActive = pad.linkVelocityActive;

    // Random ranges: end never below start.
    pad.octRandomRangeEnd = juce::jmax (pad.octRandomRangeStart, pad.octRandomRangeEnd);
    pad.velocityRandomRangeEnd = juce::jmax (pad.velocityRandomRangeStart, pad.velocityRandomRangeEnd);
    pad.delayRandomRangeEnd = juce::jmax (pad.delayRandomRangeStart, pad.delayRandomRangeEnd);

    for (int v = 0; v < KrChord::numVoices; ++v)
    {
        const auto* voiceElement = e->getChildByName (Tag::voicePrefix + juce::String (v));

        if (voiceElement == nullptr)
            continue;

        auto& voice = stored.voices[(size_t) v];
        voice = readVoice (*voiceElement, v);

        if (const auto* divisions = childWithTag (*e, Tag::includedDivisions, v))
            voice.divisions = readFlagItems<KrTableSizes::numDivisions> (*divisions, Tag::divisionItem);
    }

    if (const auto* chordTypes = e->getChildByName (Tag::includedChordTypes))
        stored.chordTypes = readFlagItems<KrTableSizes::numChordTypes> (*chordTypes, Tag::chordTypeItem);

    return stored;
}

// Puts a pad the document holds in place on the live pad: its attributes, then what its voices
// and lists give onto what the pad holds.
void takeReadPad (const KrStoredChordsState::Pad& read, KrChord& pad)
{
    // The transpose follows the document only under an unlocked bass voice, as the pad stands
    // when the state is put in place, before the document's voices are.
    const auto transpose = pad.tranposeBassNote;
    copyFields<KrPadSettings> (read.values, pad, KrFieldUse::read);

    if (pad.voices[0].lock)
        pad.tranposeBassNote = transpose;

    pad.lockOctActive = read.values.lockOctActive;
    pad.lockDelayActive = read.values.lockDelayActive;
    pad.lockVelocityActive = read.values.lockVelocityActive;

    if (read.chordTypes.has_value())
        read.chordTypes->applyTo (pad.availableChordIndexForRetrigger);

    for (size_t v = 0; v < pad.voices.size(); ++v)
    {
        const auto& from = read.voices[v];
        auto& to = pad.voices[v];

        if (! from.present)
            continue;

        copyGivenFields (from.values, to, from.attributesGiven);
        to.index = from.values.index;
        to.repeaterFreeSpeedHzRangeMin = from.values.repeaterFreeSpeedHzRangeMin;
        to.repeaterFreeSpeedHzRangeMax = from.values.repeaterFreeSpeedHzRangeMax;

        if (from.divisions.has_value())
            from.divisions->applyTo (to.availableRepeaterIndexForRetrigger);
    }

    pad.updateIntervals();
}

//==============================================================================================
// What the stored form holds of the model, copied under the model lock and written from the copy
// without it. Made before the lock is taken: the copy under it allocates nothing (the lists have
// room for as many entries as the form holds) and writes memory already written once.
struct WrittenValues
{
    WrittenValues()
    {
        keepList.ensureStorageAllocated (maxListEntries);
        randomList.ensureStorageAllocated (maxListEntries);
    }

    std::array<KrPadSettings, KrTableSizes::numPads> pads;
    juce::StringArray keepList, randomList;
    int lastSelectedPadIndex = 0;
    bool singleChordModeActive = true, showKeyboardChordNotes = false, retriggerPadActive = false;
    bool selectPadFromMidi = true, playPadWhenSelected = true;
    KrOctaveOptions globalOctave = KrOctaveOptions::none;
    KrScale::CustomScale customScale;
    int scaleIndex = 0, rootScaleNote = 0;
    bool showScaleKeyboard = false, retriggerScaleActive = false, retriggerRootScaleActive = false;
    KrFixedList<bool, KrTableSizes::numScales> scaleRetriggerOptions;
    KrFixedList<bool, KrTableSizes::numRoots> rootRetriggerOptions;
};

// The first entries the stored form holds, into a list with room for them.
void copyIds (const juce::StringArray& from, juce::StringArray& to) noexcept
{
    to.clearQuick();

    for (int i = 0; i < juce::jmin (from.size(), maxListEntries); ++i)
        to.add (from[i]);
}

} // namespace

//==============================================================================================
void KrChordsModel::saveStateToXml (juce::XmlElement* parent, bool asPreset)
{
    if (parent == nullptr)
        return;

    // The host asks for its state on its own thread while blocks play: the model lock is held
    // for the copy alone, and the document is built from the copy.
    const auto values = std::make_unique<WrittenValues>();
    auto& v = *values;

    {
        const KrRaisedHold sl (modelLock);

        for (size_t p = 0; p < pads.size(); ++p)
            v.pads[p] = pads[p];

        copyIds (keepOnPresetSwitchList, v.keepList);
        copyIds (globalRandomList, v.randomList);
        v.lastSelectedPadIndex = lastSelectedPadIndex;
        v.singleChordModeActive = singleChordModeActive;
        v.showKeyboardChordNotes = showKeyboardChordNotes;
        v.globalOctave = globalOctave;
        v.retriggerPadActive = retriggerPadActive;
        v.selectPadFromMidi = selectPadFromMidi;
        v.playPadWhenSelected = playPadWhenSelected;
        v.customScale = scale.copyCustomScale();
        v.scaleIndex = scale.getScaleIndex();
        v.rootScaleNote = scale.getRootNote();
        v.showScaleKeyboard = showScaleKeyaboard;
        v.retriggerScaleActive = retriggerScaleActive;
        v.retriggerRootScaleActive = retriggerRootScaleActive;
        v.scaleRetriggerOptions = scaleRetriggerOptions;
        v.rootRetriggerOptions = rootRetriggerOptions;
    }

    auto* model = parent->createNewChildElement (Tag::chordsModel);

    if (! asPreset)
        writeIdList (*parent->createNewChildElement (Tag::keepList), v.keepList);

    model->setAttribute ("lastSelectedPadIndex", v.lastSelectedPadIndex);
    setBool (*model, "singleChordModeActive", v.singleChordModeActive);
    setBool (*model, "showKeyboardChordNotes", v.showKeyboardChordNotes);
    model->setAttribute ("globalOctave", octaveIndex (v.globalOctave));
    setBool (*model, "retriggerPadActive", v.retriggerPadActive);
    setBool (*model, "selectPadFromMidi", v.selectPadFromMidi);
    setBool (*model, "playPadWhenSelected", v.playPadWhenSelected);

    auto* scaleElement = model->createNewChildElement (Tag::scale);
    KrScale::writeCustomScale (*scaleElement, v.customScale);
    scaleElement->setAttribute ("scaleIndex", v.scaleIndex);
    scaleElement->setAttribute ("rootScaleNote", v.rootScaleNote);
    setBool (*scaleElement, "showScaleKeyaboard", v.showScaleKeyboard);
    setBool (*scaleElement, "retriggerScaleActive", v.retriggerScaleActive);
    setBool (*scaleElement, "retriggerRootScaleActive", v.retriggerRootScaleActive);

    auto* options = model->createNewChildElement (Tag::retriggerOptions);
    writeFlagItems (*options, Tag::scaleItem, v.scaleRetriggerOptions);
    writeFlagItems (*options, Tag::rootScaleItem, v.rootRetriggerOptions);

    auto* chords = model->createNewChildElement (Tag::chords);

    for (int p = 0; p < numPads; ++p)
        writePad (*chords, v.pads[(size_t) p], p);

    writeIdList (*parent->createNewChildElement (Tag::randomList), v.randomList);
}

void KrChordsModel::loadStateFromXml (const juce::XmlElement* parent, bool isPresetSwitch, bool fromHost)
{
    auto state = readStoredState (parent, isPresetSwitch);
    applyStoredState (state, fromHost);
}

KrStoredChordsState KrChordsModel::readStoredState (const juce::XmlElement* parent, bool isPresetSwitch) const
{
    // The document alone: no lock, nothing of the model.
    KrStoredChordsState state;
    const auto* model = parent != nullptr ? parent->getChildByName (Tag::chordsModel) : nullptr;

    if (model == nullptr)
        return state;

    state.present = true;
    state.presetSwitch = isPresetSwitch;

    // The keep list is replaced.
    if (const auto* keep = parent->getChildByName (Tag::keepList))
        state.keepOnPresetSwitchList = readIdList (*keep, 0);

    if (const auto* chords = model->getChildByName (Tag::chords))
        for (int p = 0; p < numPads; ++p)
            state.pads[(size_t) p] = readPad (*chords, p);

    // The current pad as every use of it limits the index.
    state.lastSelectedPadIndex = readClampedInt (*model, "lastSelectedPadIndex", 0, 0, numPads - 1);
    state.singleChordModeActive = readBool (*model, "singleChordModeActive", true);
    state.showKeyboardChordNotes = readBool (*model, "showKeyboardChordNotes", false);
    state.retriggerPadActive = readBool (*model, "retriggerPadActive", false);
    state.globalOctave = octaveOptionFromIndex (readIndex (*model, "globalOctave", octaveIndex (KrOctaveOptions::none),
                                                           numOctaveChoices));
    state.selectPadFromMidi = readBool (*model, "selectPadFromMidi", true);
    state.playPadWhenSelected = readBool (*model, "playPadWhenSelected", true);

    if (const auto* scaleElement = model->getChildByName (Tag::scale))
    {
        state.scalePresent = true;
        state.scaleIndex = readIndex (*scaleElement, "scaleIndex", 0, KrTableSizes::numScales);
        state.showScaleKeyboard = readBool (*scaleElement, "showScaleKeyaboard", false);
        state.customScaleSteps = KrScale::readCustomSteps (*scaleElement);
        state.scaleRootNote = readClampedInt (*scaleElement, "rootScaleNote", 0, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max());
        state.retriggerScaleActive = readBool (*scaleElement, "retriggerScaleActive", false);
        state.retriggerRootScaleActive = readBool (*scaleElement, "retriggerRootScaleActive", false);

        if (const auto* options = model->getChildByName (Tag::retriggerOptions))
        {
            state.scaleRetriggerOptions = readFlagItems<KrTableSizes::numScales> (*options, Tag::scaleItem);
            state.rootRetriggerOptions = readFlagItems<KrTableSizes::numRoots> (*options, Tag::rootScaleItem);
        }
    }

    // Presets only add to the global-random list.
    if (const auto* randomElement = parent->getChildByName (Tag::randomList))
        state.globalRandomList = readIdList (*randomElement, maxListEntries);

    return state;
}

void KrChordsModel::applyStoredState (KrStoredChordsState& state, bool fromHost)
{
    // Counted before anything is put in place: the host may be skipping blocks through its
    // whole restore (see handleNoteOff), whatever the state holds.
    if (fromHost)
        hostStateRestores.fetch_add (1, std::memory_order_relaxed);

    if (! state.present)
        return;

    // The model lock, which a block holds throughout, keeps the blocks and every other user of
    // the model (edits, undo snapshots, exports) out, so none sees the chord set half replaced.
    // Only values read before are put in place here: lists by a swap, so the replaced ones are
    // freed with the state, after the locks. The listeners hear of it once the locks are
    // released, from the message thread's queue.
    putInPlace ([&] {
        if (state.keepOnPresetSwitchList.has_value())
            replaceIds (*state.keepOnPresetSwitchList, keepOnPresetSwitchList);

        for (size_t p = 0; p < pads.size(); ++p)
            if (state.pads[p].present)
                takeReadPad (state.pads[p], pads[p]);

        lastSelectedPadIndex = state.lastSelectedPadIndex;
        setSingleChordModeActive (state.singleChordModeActive, fromHost);
        setShowKeyboardChordNotes (state.showKeyboardChordNotes);
        setRetriggerPadActive (state.retriggerPadActive);
        setGlobalOctave (state.globalOctave);
        setSelectPadFromMidiActive (state.selectPadFromMidi, fromHost);
        setPlayPadWhenSelectedActive (state.playPadWhenSelected, fromHost);

        if (state.scalePresent)
        {
            // What a preset switch keeps is what the keep list says as it stands now.
            if (! (state.presetSwitch && keepOnPresetSwitchList.contains (KrIds::Scale)))
            {
                setScaleIndex (state.scaleIndex);
                setShowScaleKeyaboard (state.showScaleKeyboard, fromHost);

                if (state.customScaleSteps.has_value())
                    scale.storeCustomSteps (*state.customScaleSteps);
            }

            if (! (state.presetSwitch && keepOnPresetSwitchList.contains (KrIds::Scale_Root)))
                setScaleRootNote (state.scaleRootNote);

            setRetriggerScaleTypeActive (state.retriggerScaleActive, fromHost);
            setRetriggeRootScaleActive (state.retriggerRootScaleActive, fromHost);

            if (state.scaleRetriggerOptions.has_value())
                state.scaleRetriggerOptions->applyTo (scaleRetriggerOptions);

            if (state.rootRetriggerOptions.has_value())
                state.rootRetriggerOptions->applyTo (rootRetriggerOptions);
        }

        if (state.globalRandomList.has_value())
            addIds (*state.globalRandomList, globalRandomList);

        // Some pad must stay selected for the per-pad edits to reach anything.
        if (getNumSelectedPads() == 0)
            getCurrentPad().selected = true;

        notifyUI();
    });
}
