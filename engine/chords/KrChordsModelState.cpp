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

constexpr int minBassTranspose = -24, maxBassTranspose = 24;
constexpr double minFreeSpeedHz = 0.01, maxFreeSpeedHz = 20.0;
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

    auto skipDigits = [&p]
    {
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

int readIndex (const juce::XmlElement& e, const juce::String& name, int fallback, int tableSize)
{
    const auto value = readInteger (e, name);
    return value && juce::isPositiveAndBelow (*value, (juce::int64) tableSize) ? (int) *value : fallback;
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
void readFlagItems (const juce::XmlElement& parent, const juce::String& itemTag, KrFixedList<bool, Capacity>& flags)
{
    for (const auto* item : parent.getChildWithTagNameIterator (itemTag))
    {
        const auto active = readBool (*item, "active", false);
        const auto index = readInteger (*item, "index").value_or (0);

        if (juce::isPositiveAndBelow (index, (juce::int64) Capacity))
            flags.set ((int) index, active);
    }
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

// Adds the entries the element names that are identifiers of the program; other names are
// dropped. The count (defaultCount when missing) is bounded by the stored form's limit, so a
// huge "listSize" cannot stall the load.
void readIdList (const juce::XmlElement& e, juce::StringArray& ids, int defaultCount)
{
    const auto count = readClampedInt (e, "listSize", defaultCount, 0, maxListEntries);

    for (int i = 0; i < count; ++i)
    {
        const auto id = e.getStringAttribute ("componentID" + juce::String (i));

        if (id.isNotEmpty() && KrIds::all.contains (id) && ids.size() < maxListEntries)
            ids.addIfNotAlreadyThere (id);
    }
}

//==============================================================================================
// One voice.
void writeVoice (juce::XmlElement& chord, const KrChordVoice& v, int voiceIndex)
{
    auto* e = chord.createNewChildElement (Tag::voicePrefix + juce::String (voiceIndex));
    e->setAttribute ("index", v.index);
    setBool (*e, "active", v.active);
    setBool (*e, "lock", v.lock);
    e->setAttribute ("octSelected", octaveIndex (v.octSelected));
    e->setAttribute ("velocity", v.velocity);
    e->setAttribute ("delayNormalized", v.delayNormalized);
    setBool (*e, "repeaterActive", v.repeaterActive);
    e->setAttribute ("repeaterLoopLength", (int) v.repeaterLoopLength);
    e->setAttribute ("repeaterFreeSpeedHz", v.repeaterFreeSpeedHz);
    setBool (*e, "repeaterGridActive", v.repeaterGridActive);
    e->setAttribute ("repeaterFreeSpeedHzRangeMin", v.repeaterFreeSpeedHzRangeMin);
    e->setAttribute ("repeaterFreeSpeedHzRangeMax", v.repeaterFreeSpeedHzRangeMax);
}

void readVoice (const juce::XmlElement& e, KrChordVoice& v, int voiceIndex)
{
    v.index = readIndex (e, "index", voiceIndex, KrTableSizes::numVoices);
    v.active = readBool (e, "active", v.active);
    v.lock = readBool (e, "lock", v.lock);
    v.octSelected = octaveOptionFromIndex (readIndex (e, "octSelected", octaveIndex (v.octSelected), numOctaveChoices));
    v.velocity = readClampedInt (e, "velocity", v.velocity, 0, 127);
    v.delayNormalized = readClampedDouble (e, "delayNormalized", v.delayNormalized, 0.0, 1.0);
    v.repeaterActive = readBool (e, "repeaterActive", v.repeaterActive);
    v.repeaterLoopLength = (KrLoopLength) readIndex (e, "repeaterLoopLength", v.repeaterLoopLength, KrTableSizes::numDivisions);

    // A speed of 0 Hz or below would give a repeat period without end.
    v.repeaterFreeSpeedHz = readClampedDouble (e, "repeaterFreeSpeedHz", v.repeaterFreeSpeedHz, minFreeSpeedHz, maxFreeSpeedHz);
    v.repeaterGridActive = readBool (e, "repeaterGridActive", v.repeaterGridActive);

    v.repeaterFreeSpeedHzRangeMin = readClampedDouble (e, "repeaterFreeSpeedHzRangeMin", 0.1, minFreeSpeedHz, maxFreeSpeedHz);
    v.repeaterFreeSpeedHzRangeMax = juce::jmax (v.repeaterFreeSpeedHzRangeMax, v.repeaterFreeSpeedHzRangeMin);
    v.repeaterFreeSpeedHzRangeMax = readClampedDouble (e, "repeaterFreeSpeedHzRangeMax", 10.0, minFreeSpeedHz, maxFreeSpeedHz);
    v.repeaterFreeSpeedHzRangeMin = juce::jmin (v.repeaterFreeSpeedHzRangeMin, v.repeaterFreeSpeedHzRangeMax);
}

//==============================================================================================
// One pad.
void writePad (juce::XmlElement& chords, const KrChord& pad)
{
    auto* e = chords.createNewChildElement (Tag::chordPrefix + juce::String (pad.index));
    e->setAttribute ("index", pad.index);
    e->setAttribute ("chordSelectedIndex", pad.chordSelectedIndex);
    setBool (*e, "retriggerOctActive", pad.retriggerOctActive);
    setBool (*e, "retriggerVelocityActive", pad.retriggerVelocityActive);
    setBool (*e, "retriggerDelayActive", pad.retriggerDelayActive);
    setBool (*e, "linkOctActive", pad.linkOctActive);
    setBool (*e, "linkDelayActive", pad.linkDelayActive);
    setBool (*e, "linkVelocityActive", pad.linkVelocityActive);
    e->setAttribute ("octRandomRangeStart", pad.octRandomRangeStart);
    e->setAttribute ("octRandomRangeEnd", pad.octRandomRangeEnd);
    e->setAttribute ("velocityRandomRangeStart", pad.velocityRandomRangeStart);
    e->setAttribute ("velocityRandomRangeEnd", pad.velocityRandomRangeEnd);
    e->setAttribute ("delayRandomRangeStart", pad.delayRandomRangeStart);
    e->setAttribute ("delayRandomRangeEnd", pad.delayRandomRangeEnd);
    setBool (*e, "retriggerChordTypeActive", pad.retriggerChordTypeActive);
    setBool (*e, "setted", pad.setted);
    setBool (*e, "delayGridActive", pad.delayGridActive);
    setBool (*e, "lock", pad.lock);
    e->setAttribute ("tranposeBassNote", pad.tranposeBassNote);
    setBool (*e, "retriggerTransposeBassNoteActive", pad.retriggerTransposeBassNoteActive);
    setBool (*e, "link", pad.link);
    setBool (*e, "selected", pad.selected);
    setBool (*e, "gospelActive", pad.gospelActive);
    setBool (*e, "retriggerRepeaterActive", pad.retriggerRepeaterActive);
    setBool (*e, "linkRepeaterActive", pad.linkRepeaterActive);
    setBool (*e, "lockRepeaterActive", pad.lockRepeaterActive);
    e->setAttribute ("strum", pad.strum);
    e->setAttribute ("padRoot", pad.padRoot);
    e->setAttribute ("mappedNote", pad.mappedNote);
    setBool (*e, "repeaterActive", pad.repeaterActive);
    setBool (*e, "randomStrumActive", pad.randomStrumActive);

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

void readPad (const juce::XmlElement& chords, KrChord& pad)
{
    const auto* e = chords.getChildByName (Tag::chordPrefix + juce::String (pad.index));

    if (e == nullptr)
        return;

    const auto defaultNote = juce::jlimit (0, 127, 60 + pad.index);

    // An unreadable chord type keeps the default; a number past the table is limited to it.
    pad.setChordSelectedIndex (readClampedInt (*e, "chordSelectedIndex", KrChord::defaultChordType,
                                               0, KrTableSizes::numChordTypes - 1));
    pad.retriggerOctActive = readBool (*e, "retriggerOctActive", false);
    pad.retriggerVelocityActive = readBool (*e, "retriggerVelocityActive", false);
    pad.retriggerDelayActive = readBool (*e, "retriggerDelayActive", false);
    pad.linkOctActive = readBool (*e, "linkOctActive", false);
    pad.linkDelayActive = readBool (*e, "linkDelayActive", false);
    pad.linkVelocityActive = readBool (*e, "linkVelocityActive", false);

    // The three locks have no attributes of their own: they follow the link flags, as in every
    // document written so far.
    pad.lockOctActive = pad.linkOctActive;
    pad.lockDelayActive = pad.linkDelayActive;
    pad.lockVelocityActive = pad.linkVelocityActive;

    // Random ranges: within what a draw may produce, end never below start.
    pad.octRandomRangeStart = readClampedInt (*e, "octRandomRangeStart", 0, 0, numOctaveChoices);
    pad.octRandomRangeEnd = juce::jmax (pad.octRandomRangeStart,
                                        readClampedInt (*e, "octRandomRangeEnd", numOctaveChoices, 0, numOctaveChoices));
    pad.velocityRandomRangeStart = readClampedInt (*e, "velocityRandomRangeStart", 0, 0, 127);
    pad.velocityRandomRangeEnd = juce::jmax (pad.velocityRandomRangeStart,
                                             readClampedInt (*e, "velocityRandomRangeEnd", 127, 0, 127));
    pad.delayRandomRangeStart = readClampedDouble (*e, "delayRandomRangeStart", 0.0, 0.0, 1.0);
    pad.delayRandomRangeEnd = juce::jmax (pad.delayRandomRangeStart,
                                          readClampedDouble (*e, "delayRandomRangeEnd", 1.0, 0.0, 1.0));

    pad.retriggerChordTypeActive = readBool (*e, "retriggerChordTypeActive", false);
    pad.setted = readBool (*e, "setted", true);
    pad.delayGridActive = readBool (*e, "delayGridActive", false);
    pad.lock = readBool (*e, "lock", false);

    // Voice 0's lock as it stands before the voices are read protects the transpose.
    const auto transpose = readClampedInt (*e, "tranposeBassNote", 0, minBassTranspose, maxBassTranspose);

    if (! pad.voices[0].lock)
        pad.tranposeBassNote = transpose;

    pad.retriggerTransposeBassNoteActive = readBool (*e, "retriggerTransposeBassNoteActive", false);
    pad.link = readBool (*e, "link", false);
    pad.selected = readBool (*e, "selected", pad.index == 0);
    pad.gospelActive = readBool (*e, "gospelActive", false);
    pad.retriggerRepeaterActive = readBool (*e, "retriggerRepeaterActive", false);
    pad.linkRepeaterActive = readBool (*e, "linkRepeaterActive", false);
    pad.lockRepeaterActive = readBool (*e, "lockRepeaterActive", true);

    // Stored as read: the voice delays keep their own stored values.
    pad.strum = readClampedDouble (*e, "strum", 0.5, 0.0, 1.0);
    pad.padRoot = readClampedInt (*e, "padRoot", defaultNote, 0, 127);
    pad.mappedNote = readClampedInt (*e, "mappedNote", defaultNote, 0, 127);
    pad.repeaterActive = readBool (*e, "repeaterActive", false);
    pad.randomStrumActive = readBool (*e, "randomStrumActive", true);

    for (int v = 0; v < KrChord::numVoices; ++v)
    {
        const auto* voiceElement = e->getChildByName (Tag::voicePrefix + juce::String (v));

        if (voiceElement == nullptr)
            continue;

        auto& voice = pad.voices[(size_t) v];
        readVoice (*voiceElement, voice, v);

        if (const auto* divisions = childWithTag (*e, Tag::includedDivisions, v))
            readFlagItems (*divisions, Tag::divisionItem, voice.availableRepeaterIndexForRetrigger);
    }

    if (const auto* chordTypes = e->getChildByName (Tag::includedChordTypes))
        readFlagItems (*chordTypes, Tag::chordTypeItem, pad.availableChordIndexForRetrigger);
}
} // namespace

//==============================================================================================
void KrChordsModel::saveStateToXml (juce::XmlElement* parent, bool asPreset)
{
    if (parent == nullptr)
        return;

    const juce::ScopedLock sl (modelLock);
    auto* model = parent->createNewChildElement (Tag::chordsModel);

    if (! asPreset)
        writeIdList (*parent->createNewChildElement (Tag::keepList), keepOnPresetSwitchList);

    model->setAttribute ("lastSelectedPadIndex", lastSelectedPadIndex.load());
    setBool (*model, "singleChordModeActive", singleChordModeActive);
    setBool (*model, "showKeyboardChordNotes", showKeyboardChordNotes);
    model->setAttribute ("globalOctave", octaveIndex (globalOctave));
    setBool (*model, "retriggerPadActive", retriggerPadActive);
    setBool (*model, "selectPadFromMidi", selectPadFromMidi);
    setBool (*model, "playPadWhenSelected", playPadWhenSelected);

    auto* scaleElement = model->createNewChildElement (Tag::scale);
    scale.writeCustomScale (*scaleElement);
    scaleElement->setAttribute ("scaleIndex", scale.getScaleIndex());
    scaleElement->setAttribute ("rootScaleNote", scale.getRootNote());
    setBool (*scaleElement, "showScaleKeyaboard", showScaleKeyaboard);
    setBool (*scaleElement, "retriggerScaleActive", retriggerScaleActive);
    setBool (*scaleElement, "retriggerRootScaleActive", retriggerRootScaleActive);

    auto* options = model->createNewChildElement (Tag::retriggerOptions);
    writeFlagItems (*options, Tag::scaleItem, scaleRetriggerOptions);
    writeFlagItems (*options, Tag::rootScaleItem, rootRetriggerOptions);

    auto* chords = model->createNewChildElement (Tag::chords);

    for (const auto& pad : pads)
        writePad (*chords, pad);

    writeIdList (*parent->createNewChildElement (Tag::randomList), globalRandomList);
}

void KrChordsModel::loadStateFromXml (const juce::XmlElement* parent, bool isPresetSwitch, bool fromHost)
{
    if (parent == nullptr)
        return;

    const auto* model = parent->getChildByName (Tag::chordsModel);

    if (model == nullptr)
        return;

    // Callers hold the processor's callback lock; the model lock keeps every other user of the
    // model (edits, undo snapshots, exports) out until the whole document is applied.
    const juce::ScopedLock sl (modelLock);

    // The keep list is replaced; its count defaults to the current number of entries.
    if (const auto* keep = parent->getChildByName (Tag::keepList))
    {
        const auto currentCount = keepOnPresetSwitchList.size();
        keepOnPresetSwitchList.clear();
        readIdList (*keep, keepOnPresetSwitchList, currentCount);
    }

    if (const auto* chords = model->getChildByName (Tag::chords))
        for (auto& pad : pads)
            readPad (*chords, pad);

    // The current pad as every use of it limits the index.
    lastSelectedPadIndex = readClampedInt (*model, "lastSelectedPadIndex", 0, 0, numPads - 1);

    setSingleChordModeActive (readBool (*model, "singleChordModeActive", true), fromHost);
    setShowKeyboardChordNotes (readBool (*model, "showKeyboardChordNotes", false));
    setRetriggerPadActive (readBool (*model, "retriggerPadActive", false));
    setGlobalOctave (octaveOptionFromIndex (readIndex (*model, "globalOctave", octaveIndex (KrOctaveOptions::none),
                                                       numOctaveChoices)));
    setSelectPadFromMidiActive (readBool (*model, "selectPadFromMidi", true), fromHost);
    setPlayPadWhenSelectedActive (readBool (*model, "playPadWhenSelected", true), fromHost);

    if (const auto* scaleElement = model->getChildByName (Tag::scale))
    {
        if (! (isPresetSwitch && keepOnPresetSwitchList.contains (KrIds::Scale)))
        {
            setScaleIndex (readIndex (*scaleElement, "scaleIndex", 0, KrTableSizes::numScales));
            setShowScaleKeyaboard (readBool (*scaleElement, "showScaleKeyaboard", false), fromHost);
            scale.readCustomScale (*scaleElement);
        }

        if (! (isPresetSwitch && keepOnPresetSwitchList.contains (KrIds::Scale_Root)))
            setScaleRootNote (readClampedInt (*scaleElement, "rootScaleNote", 0, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));

        setRetriggerScaleTypeActive (readBool (*scaleElement, "retriggerScaleActive", false), fromHost);
        setRetriggeRootScaleActive (readBool (*scaleElement, "retriggerRootScaleActive", false), fromHost);

        if (const auto* options = model->getChildByName (Tag::retriggerOptions))
        {
            readFlagItems (*options, Tag::scaleItem, scaleRetriggerOptions);
            readFlagItems (*options, Tag::rootScaleItem, rootRetriggerOptions);
        }
    }

    // Presets only add to the global-random list.
    if (const auto* randomList = parent->getChildByName (Tag::randomList))
        readIdList (*randomList, globalRandomList, globalRandomList.size());

    // Some pad must stay selected for the per-pad edits to reach anything.
    if (getNumSelectedPads() == 0)
        getCurrentPad().selected = true;

    notifyUI();
}
