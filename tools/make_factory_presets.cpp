// Writes the 58 factory presets ("<name>.krvl") into a folder. Each chord set is built through
// the chords model's own setters on a fresh program instance and saved the way the preset
// library saves a preset, so the files always match the program's own format. Nothing here is
// random: every run writes the same bytes.
//
//   cmake --build build --target velamor_make_factory_presets
//   build/tools/velamor_make_factory_presets resources/presets

#include "FactoryPresetBuilder.h"
#include "app/KrProcessor.h"
#include "engine/tables/FactoryPresets.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/KrLibraryManager.h"
#include <cstdlib>
#include <iostream>

using tables::factoryPresetFiles;
using tables::factoryPresetName;
using tables::numFactoryPresets;
using tables::writeXmlToFile;

namespace
{
using namespace factory_presets;

//==============================================================================================
// The pad's root: in one octave band (F3 to E4 as MIDI notes 53 to 64) so neighbouring pads
// stay close, or climbing from the key's root for a rising preset.
int padRootFor (const Preset& preset, const Pad& pad)
{
    if (preset.ascending)
        return 50 + ((preset.key - 50) % 12 + 12) % 12 + pad.offset;

    const auto pitchClass = (preset.key + pad.offset) % 12;
    return 53 + ((pitchClass - 53) % 12 + 12) % 12;
}

void build (KrChordsModel& model, const Preset& preset)
{
    Builder b (model, preset);

    model.setSingleChordModeActive (false, true);
    model.setScaleIndex (preset.scale);
    model.setScaleRootNote (preset.key);

    for (int i = 0; i < KrChordsModel::numPads; ++i)
    {
        b.selectOnly (i);
        model.setMappedNoteForPads (60 + i);

        if (i >= b.numUsedPads())
        {
            model.removePad();
            continue;
        }

        const auto& pad = preset.pads[(size_t) i];
        model.setRootNoteForPads (padRootFor (preset, pad));
        model.setChordTypeForSelectedPad (pad.type);
        model.setTransposeBassNoteForPads (pad.bass);
    }

    b.selectUsedPads();
    model.setLokDelayActiveForPads (false);
    b.octaves (preset.sound.voicing);
    b.velocities (preset.sound.velocities);
    b.strum (preset.sound.strum);
    model.setGospelActiveForPads (preset.sound.gospel);

    b.forEachUsedPad ([&] (int i) {
        if (preset.pads[(size_t) i].voicing != keep)
            b.octaves (preset.pads[(size_t) i].voicing);
    });

    if (preset.extra)
        preset.extra (b);

    b.selectOnly (0);

    if (preset.singleChord)
        model.setSingleChordModeActive (true, true);
}

// Every note a pad plays must already be in the scale, so nothing is bent by snapping. In
// single-chord mode the chords are checked on the key's root.
bool checkChordTones (KrChordsModel& model, const Preset& preset)
{
    bool ok = true;

    for (int i = 0; i < (int) preset.pads.size(); ++i)
    {
        auto& pad = model.getPad (i);
        const auto root = preset.singleChord ? 60 + preset.key : pad.padRoot;

        for (int v = 0; v < pad.getNumNotes(); ++v)
        {
            const auto note = pad.getVoiceNote (v, false) - pad.padRoot + root;

            if (pad.voices[(size_t) v].active && model.getScale().snapToScale (note) != note)
            {
                std::cerr << preset.name << ": pad " << i << " voice " << v << " plays note " << note
                          << ", which is not in the scale\n";
                ok = false;
            }
        }
    }

    return ok;
}

bool writePreset (const Preset& preset, const juce::File& folder)
{
    KrProcessor processor;
    auto& manager = processor.getManager();
    auto& model = manager.getChordsModel();

    build (model, preset);

    if (! checkChordTones (model, preset))
        return false;

    // The preset library's own document: the header, the description, then the manager's
    // preset content (the chord set, the randomisation list and the MIDI input channel).
    const auto root = KrLibraryManager::createPresetDocument (manager, { preset.name, "Quillon", preset.description, false });
    const auto file = folder.getChildFile (juce::String (preset.name) + "." + KrIds::presetExtension);

    if (! writeXmlToFile (file, *root))
    {
        std::cerr << "could not write " << file.getFullPathName() << "\n";
        return false;
    }

    return true;
}

int writeAll (const juce::File& folder)
{
    const auto& list = presets();

    if ((int) list.size() != numFactoryPresets)
    {
        std::cerr << "expected " << numFactoryPresets << " presets, have " << list.size() << "\n";
        return 1;
    }

    for (size_t i = 0; i < list.size(); ++i)
    {
        if (factoryPresetName (factoryPresetFiles[i]) != list[i].name)
        {
            std::cerr << "preset " << i << " is " << list[i].name << ", the factory table says "
                      << factoryPresetFiles[i].fileName << "\n";
            return 1;
        }

        if (list[i].pads.empty() || list[i].pads.size() > (size_t) KrChordsModel::numPads)
        {
            std::cerr << list[i].name << ": needs 1 to 12 pads\n";
            return 1;
        }
    }

    int failures = 0;

    for (const auto& preset : list)
        if (! writePreset (preset, folder))
            ++failures;

    std::cout << (list.size() - (size_t) failures) << " presets written to " << folder.getFullPathName() << "\n";
    return failures == 0 ? 0 : 1;
}

// A program instance reads and writes the user's settings, presets and looks: give it a home
// of its own so the user's folders stay untouched.
juce::File isolateHomeFolder()
{
    auto home = juce::File::createTempFile ("velamor-presets-home");
    home.createDirectory();

    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    for (auto variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_MUSIC_DIR" })
        ::unsetenv (variable);

    return home;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <output folder>\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (argv[1])));
    const auto home = isolateHomeFolder();
    int result = 0;

    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = writeAll (folder);
    }

    home.deleteRecursively();
    return result;
}
