/*
 * Tests for the sampler model, mostly through the fixture's sampler, its owner, a listener log and
 * a scratch folder. They check the factory sound loaded at construction, and the setters that
 * limit values, keep the points in order, notify listeners and copy values to the sound and
 * voices. They also cover file loading and the files it refuses, reporting refusals to the user,
 * and saving and restoring state as XML, hostile values included. Listeners are attached only
 * around the calls under test, so each log holds just the notifications those calls caused, in
 * order.
 */
#include "SamplerTestSupport.h"
#include "app/KrProcessor.h"
#include <future>
#include <sys/stat.h>
#include <thread>

using namespace sampler_tests;

namespace
{
using SamplerModel = SamplerFixture;

// Each field is compared with EXPECT_FLOAT_EQ, which allows only a few units in the last place, so
// a setter or restore must hand back the value it was given, not a rounded or scaled one.
void expectEnvelope (const juce::ADSR::Parameters& p, float a, float d, float s, float r)
{
    EXPECT_FLOAT_EQ (p.attack, a);
    EXPECT_FLOAT_EQ (p.decay, d);
    EXPECT_FLOAT_EQ (p.sustain, s);
    EXPECT_FLOAT_EQ (p.release, r);
}

// The sampler's points are checked within 1e-6, then the current sound's atomic copies must equal
// the sampler's own values exactly, so a setter that updates only one side fails here.
void expectPoints (KrSampler& sampler, float start, float end, float loopStart, float loopEnd)
{
    EXPECT_NEAR (sampler.getStartPosition(), start, 1e-6);
    EXPECT_NEAR (sampler.getEndPosition(), end, 1e-6);
    EXPECT_NEAR (sampler.getStartLoop(), loopStart, 1e-6);
    EXPECT_NEAR (sampler.getEndLoop(), loopEnd, 1e-6);

    // The sound the voices read holds the same points.
    auto sound = sampler.getCurrentSound();
    // An ASSERT inside a void helper returns only from the helper; the calling test goes on with
    // its remaining checks.
    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (sound->startPosition.load(), sampler.getStartPosition());
    EXPECT_EQ (sound->endPosition.load(), sampler.getEndPosition());
    EXPECT_EQ (sound->startLoop.load(), sampler.getStartLoop());
    EXPECT_EQ (sound->endLoop.load(), sampler.getEndLoop());
}
}

// Construction loads factory sample 0: 22380 stereo frames at 44100 Hz, root note 60, loop on, no
// sound file, and the home folder as the last path.
TEST_F (SamplerModel, ConstructionLoadsTheFactorySoundWithTheFactorySettings)
{
    auto sound = sampler.getCurrentSound();
    ASSERT_NE (sound, nullptr);
    EXPECT_EQ (sampler.synth.getNumSounds(), 1);
    EXPECT_EQ (sound->getLength(), 22380);
    EXPECT_EQ (sound->getNumChannels(), 2);
    EXPECT_EQ (sound->getSourceSampleRate(), 44100.0);
    EXPECT_EQ (sound->getRootNote(), 60);
    EXPECT_TRUE (sound->loopActive);
    EXPECT_EQ (sampler.getLoadedFactorySampleIndex(), 0);
    EXPECT_EQ (sampler.getSoundFile(), juce::File());
    EXPECT_EQ (sampler.getLastPath(), juce::File::getSpecialLocation (juce::File::userHomeDirectory));

    expectEnvelope (sampler.getEnvelope(), 0.01f, 0.5f, 0.35f, 0.3f);
    expectPoints (sampler, 0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_TRUE (sampler.isLoopActive());
    EXPECT_TRUE (sampler.isActive());
    EXPECT_FALSE (sampler.isSolo());
    EXPECT_EQ (sampler.getVolume(), 0.0f);
    EXPECT_EQ (sampler.getPan(), 0.0f);
    EXPECT_EQ (sampler.getTranspose(), 0);

    // All 32 voices must carry the factory envelope, not just the sampler's stored copy.
    ASSERT_EQ (sampler.synth.getNumVoices(), 32);

    for (int i = 0; i < sampler.synth.getNumVoices(); ++i)
    {
        // dynamic_cast yields nullptr for a voice of another type, and the ASSERT then ends the
        // test before it is dereferenced.
        auto* voice = dynamic_cast<KrSamplerVoice*> (sampler.synth.getVoice (i));
        ASSERT_NE (voice, nullptr);
        expectEnvelope (voice->getEnvelopeParameters(), 0.01f, 0.5f, 0.35f, 0.3f);
    }
}

TEST (SamplerInAProcessor, ThePrepareStepSetsTheSynthesisersRate)
{
    KrProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    // Preparing the processor passes its sample rate down to the sampler's synthesiser.
    EXPECT_EQ (processor.getManager().getSampler().synth.getSampleRate(), 48000.0);
}

TEST_F (SamplerModel, ChangesNotMadeByTheHostGoToTheOwnerForAHostParameterItHasNot)
{
    // Only the first -6 is pushed: the repeat changes nothing, and the pan call passes true, so it
    // is not pushed. Each push goes out with a null parameter pointer and its value, giving {-6,
    // 0.25}.
    sampler.setVolume (-6.0f, false);
    sampler.setVolume (-6.0f, false); // unchanged
    sampler.setPan (0.5f, true);
    sampler.setStartPosition (0.25f, false);

    EXPECT_EQ (owner.pushedParameters, (juce::Array<KrExposedParameter*> { nullptr, nullptr }));
    EXPECT_EQ (owner.pushedValues, (juce::Array<float> { -6.0f, 0.25f }));
}

TEST_F (SamplerModel, PointsKeepTheirOrderAndReportEveryMoveInOrder)
{
    struct Case
    {
        const char* name;
        std::function<void (KrSampler&)> setUp, act;
        float start, end, loopStart, loopEnd;
        juce::StringArray expectedLog;
    };

    // Worked example for the first case: a start of 0.995 is limited to 0.99, which keeps a 0.01
    // gap below the end at 1.0. The loop start at 0 then lies below the start, so it is moved to
    // 0.99 first and logged before the start. The other cases keep the same 0.01 gap (0.6 gives a
    // loop end of 0.61). Not-a-number and infinite values are refused without any notification.
    const Case cases[] = {
        { "start near the end pulls the loop start", {}, [] (KrSampler& s) { s.setStartPosition (0.995f, false); }, 0.99f, 1.0f, 0.99f, 1.0f, { "loopStart 0.990", "start 0.990" } },
        { "start past the loop moves both loop points",
          [] (KrSampler& s) { s.setEndLoop (0.5f, false); s.setStartLoop (0.1f, false); },
          [] (KrSampler& s) { s.setStartPosition (0.6f, false); },
          0.6f,
          1.0f,
          0.6f,
          0.61f,
          { "loopEnd 0.610", "loopStart 0.600", "start 0.600" } },
        { "end below the start keeps the gap", [] (KrSampler& s) { s.setStartPosition (0.2f, false); }, [] (KrSampler& s) { s.setEndPosition (0.0f, false); }, 0.2f, 0.21f, 0.2f, 0.21f, { "loopEnd 0.210", "end 0.210" } },
        { "end inside the loop moves both loop points",
          [] (KrSampler& s) { s.setStartPosition (0.2f, false); s.setStartLoop (0.3f, false); },
          [] (KrSampler& s) { s.setEndPosition (0.25f, false); },
          0.2f,
          0.25f,
          0.24f,
          0.25f,
          { "loopStart 0.240", "loopEnd 0.250", "end 0.250" } },
        { "loop start below the start", [] (KrSampler& s) { s.setStartPosition (0.3f, false); }, [] (KrSampler& s) { s.setStartLoop (0.1f, false); }, 0.3f, 1.0f, 0.3f, 1.0f, { "loopStart 0.300" } },
        { "loop start beyond the loop end", [] (KrSampler& s) { s.setEndLoop (0.5f, false); }, [] (KrSampler& s) { s.setStartLoop (0.9f, false); }, 0.0f, 1.0f, 0.49f, 0.5f, { "loopStart 0.490" } },
        { "loop end beyond the end", [] (KrSampler& s) { s.setEndPosition (0.7f, false); }, [] (KrSampler& s) { s.setEndLoop (0.9f, false); }, 0.0f, 0.7f, 0.0f, 0.7f, { "loopEnd 0.700" } },
        { "loop end below the loop start", [] (KrSampler& s) { s.setStartLoop (0.4f, false); }, [] (KrSampler& s) { s.setEndLoop (0.1f, false); }, 0.0f, 1.0f, 0.4f, 0.41f, { "loopEnd 0.410" } },
        { "not a number is refused", {}, [] (KrSampler& s) { s.setStartPosition (std::nanf (""), false); s.setEndLoop (INFINITY, false); }, 0.0f, 1.0f, 0.0f, 1.0f, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh owner for each case keeps one case's points from leaking into the next; the
        // listener is added after setUp, so only the act's notifications are logged.
        SamplerTestOwner p;
        auto& s = p.sampler;
        SamplerLog l;

        if (c.setUp)
            c.setUp (s);

        s.addListener (&l);
        c.act (s);
        s.removeListener (&l);

        expectPoints (s, c.start, c.end, c.loopStart, c.loopEnd);
        EXPECT_EQ (lines (l.log), lines (c.expectedLog));
    }
}

TEST_F (SamplerModel, SettersNotifyOnceWithTheSamplerAndCopyToTheSound)
{
    // From here on, the fixture's log records every notification the sampler sends.
    listen();

    // The second round repeats the same values, so it must notify nothing. The expected log
    // therefore holds one entry per setter, four of them envelope changes.
    for (int round = 0; round < 2; ++round)
    {
        sampler.setAttack (0.2f, false);
        sampler.setDecay (0.3f, false);
        sampler.setSustain (0.4f, false);
        sampler.setRelease (0.5f, false);
        sampler.setVolume (-6.0f, false);
        sampler.setPan (-0.5f, false);
        sampler.setLoopActive (false, false);
        sampler.setTranspose (-7, false);
        sampler.setSolo (true, false);
        sampler.setActive (false, false);
    }

    // A not-a-number volume and an infinite attack are refused: no log entry, and the values from
    // the rounds stay.
    sampler.setVolume (std::nanf (""), false);
    sampler.setAttack (INFINITY, false);

    EXPECT_EQ (lines (log.log), lines (juce::StringArray { "envelope", "envelope", "envelope", "envelope", "volume -6.000", "pan -0.500",
                                                           "loop 0", "transpose -7", "solo 1", "active 0" }));
    // Every log entry came with a sender, and each sender is the sampler itself.
    EXPECT_EQ (log.senders.size(), log.log.size());

    for (auto* sender : log.senders)
        EXPECT_EQ (sender, &sampler);

    expectEnvelope (sampler.getEnvelope(), 0.2f, 0.3f, 0.4f, 0.5f);
    // Voice 31 is the last of the 32, so the envelope reached every voice; loop and transpose are
    // copied onto the current sound.
    expectEnvelope (dynamic_cast<KrSamplerVoice*> (sampler.synth.getVoice (31))->getEnvelopeParameters(), 0.2f, 0.3f, 0.4f, 0.5f);
    EXPECT_FALSE (sampler.getCurrentSound()->loopActive);
    EXPECT_EQ (sampler.getCurrentSound()->transpose, -7);
}

TEST_F (SamplerModel, AChangeFromAnotherThreadArrivesLaterWithTheValueAtDelivery)
{
    listen();
    // Both setter calls run on a worker thread, so listeners are not called during them; the log
    // is still empty after the join.
    std::thread worker ([this] { sampler.setVolume (-3.0f, false); sampler.setVolume (-9.0f, false); });
    worker.join();

    EXPECT_TRUE (log.log.isEmpty());
    // Pumping messages delivers the two notifications. Each one reads the volume when it is
    // delivered, so both report -9, not -3 then -9.
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return log.log.size() == 2; }));
    EXPECT_EQ (lines (log.log), lines (juce::StringArray { "volume -9.000", "volume -9.000" }));
}

// Earlier, setting the start to 0.4 pulled the loop start to 0.4, and the attack and loop switch
// were changed. Reloading the factory sound resets all of these.
TEST_F (SamplerModel, TheFactorySoundRestoresItsEnvelopeAndLoopAndReportsInOrder)
{
    sampler.setAttack (0.7f, false);
    sampler.setLoopActive (false, false);
    sampler.setStartPosition (0.4f, false);
    listen();

    EXPECT_TRUE (sampler.loadFactorySound());

    // The start had pulled the loop start along; both go back.
    EXPECT_EQ (lines (log.log), lines (juce::StringArray { "start 0.000", "loopStart 0.000", "factory 0", "envelope", "loop 1" }));
    expectEnvelope (sampler.getEnvelope(), 0.01f, 0.5f, 0.35f, 0.3f);
    EXPECT_TRUE (sampler.getCurrentSound()->loopActive);
    expectPoints (sampler, 0.0f, 1.0f, 0.0f, 1.0f);
}

// Each basic format gets a 4800-frame stereo tone at 48000 Hz. The length check allows 64 frames
// either way, and the other checks are exact.
TEST_F (SamplerModel, LoadsAFileOfEveryBasicFormat)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    juce::AudioFormat* formats[] = { &wav, &aiff, &flac, &ogg };

    for (auto* format : formats)
    {
        SCOPED_TRACE (format->getFormatName().toStdString());
        // The file takes its extension from the format's first listed extension.
        const auto file = folder / ("tone" + format->getFileExtensions()[0]);
        ASSERT_TRUE (writeSoundFile (file, *format, 2, 48000.0, 4800, [] (int c, int i) { return (c == 0 ? 0.25f : -0.25f) * std::sin ((float) i * 0.1f); }));

        // A start of 0.3 is set before each load so the log can show the new file resetting start
        // and loop start to 0 before it reports the file.
        sampler.setStartPosition (0.3f, false);
        listen();
        EXPECT_TRUE (sampler.loadFile (file));
        // The listener is removed on every pass so the next listen() starts a new registration;
        // the log is cleared at the bottom of the loop.
        sampler.removeListener (&log);

        auto sound = sampler.getCurrentSound();
        EXPECT_NEAR (sound->getLength(), 4800, 64);
        EXPECT_EQ (sound->getNumChannels(), 2);
        EXPECT_EQ (sound->getSourceSampleRate(), 48000.0);
        EXPECT_EQ (sampler.getSoundFile(), file);
        // A loaded file clears the factory index to -1.
        EXPECT_EQ (sampler.getLoadedFactorySampleIndex(), -1);
        EXPECT_EQ (lines (log.log), lines (juce::StringArray { "start 0.000", "loopStart 0.000", "file " + file.getFileName() }));
        // The new sound plays with the sampler's loop switch (still on from the factory sound).
        EXPECT_TRUE (sound->loopActive);
        log.log.clear();
    }
}

TEST_F (SamplerModel, ASourceOfManyChannelsKeepsItsFirstTwo)
{
    juce::WavAudioFormat wav;
    const auto file = folder / "quad.wav";
    // Four channels each hold a constant level of 0.125 × (channel + 1); only the first two
    // channels, at 0.125 and 0.25, may remain.
    ASSERT_TRUE (writeSoundFile (file, wav, 4, 44100.0, 100, [] (int c, int) { return 0.125f * (float) (c + 1); }));
    ASSERT_TRUE (sampler.loadFile (file));

    auto sound = sampler.getCurrentSound();
    ASSERT_EQ (sound->getNumChannels(), 2);
    EXPECT_EQ (sound->getData()->getSample (0, 50), 0.125f);
    EXPECT_EQ (sound->getData()->getSample (1, 50), 0.25f);
    // Four frames of silence after the end keep interpolation inside the data.
    EXPECT_EQ (sound->getData()->getNumSamples(), 104);
    EXPECT_EQ (sound->getData()->getSample (0, 103), 0.0f);
}

// Every refused file must leave the same sound object, the same sound file and index -1, and must
// notify nothing.
TEST_F (SamplerModel, RefusesWhatItCannotDecodeAndKeepsTheSound)
{
    const auto good = writeLevelWav (folder / "good.wav", 0.5f, 1000);
    ASSERT_TRUE (sampler.loadFile (good));
    const auto playing = sampler.getCurrentSound();

    const auto text = folder / "notes.wav";
    text.replaceWithText ("not audio at all");
    auto truncated = folder / "truncated.wav";
    good.copyFileTo (truncated);
    // The truncated file is a copy emptied to zero bytes, so it still carries a .wav name.
    truncated.replaceWithData (nullptr, 0);
    juce::MemoryBlock header;
    good.loadFileAsData (header);
    (folder / "header-only.wav").replaceWithData (header.getData(), 30);
    // A valid file with zero frames.
    const auto empty = writeLevelWav (folder / "empty.wav", 0.5f, 0);

    // The list covers a default File, the folder itself, a missing path, text, an empty file, a
    // header with no data, and a file with no frames.
    const juce::File refused[] = { juce::File(), folder.get(), folder / "missing.wav", text, truncated,
                                   folder / "header-only.wav", empty };
    listen();

    for (const auto& file : refused)
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        EXPECT_FALSE (sampler.loadFile (file));
        EXPECT_EQ (sampler.getCurrentSound(), playing);
        EXPECT_EQ (sampler.getSoundFile(), good);
        EXPECT_EQ (sampler.getLoadedFactorySampleIndex(), -1);
    }

    EXPECT_TRUE (log.log.isEmpty());
}

// A sound file named in a state or picked by the user that never ends or blocks whoever opens it
// (a pipe, a device) is refused unread: the start or the page goes on at once.
TEST_F (SamplerModel, RefusesWhatIsNoRegularFileWithoutOpeningIt)
{
    const auto pipe = folder / "pipe.wav";
    // A named pipe blocks a reader on open until a writer appears, so a loader that opened it
    // would hang.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    const auto zero = folder / "zero.wav";
    // /dev/zero reads forever, reached here through a link with a .wav name.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));
    const auto playing = sampler.getCurrentSound();

    for (const auto& file : { pipe, zero })
    {
        SCOPED_TRACE (file.getFullPathName().toStdString());
        // The load runs on its own thread so this thread can time it; the result is true when the
        // file was refused.
        auto refused = std::async (std::launch::async, [this, file] { return ! sampler.loadFile (file); });

        // A watchdog for a read that never ends, not a speed limit.
        if (refused.wait_for (std::chrono::seconds (60)) != std::future_status::ready)
        {
            ADD_FAILURE() << "the sampler waits for a file that never ends";
            // Aborting is needed because a future from std::async waits for its task in its
            // destructor, so a hung load would otherwise hang the whole run.
            std::abort();
        }

        EXPECT_TRUE (refused.get());
        EXPECT_EQ (sampler.getCurrentSound(), playing);
    }
}

// A file the user chose (the dialog, a drop) that cannot be loaded is told once, with the reason.
TEST_F (SamplerModel, AFileTheUserChoseThatCannotBeLoadedIsToldOnceWithItsReason)
{
    const auto good = writeLevelWav (folder / "good.wav", 0.5f, 1000);
    const auto text = folder / "notes.wav";
    text.replaceWithText ("not audio at all");
    const auto pipe = folder / "pipe.wav";
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    (folder / "folder.wav").createDirectory();

    juce::StringArray told;
    // The callback gets the file and a reason; each refusal is turned into one "name: reason"
    // line.
    sampler.onSoundFileRefused = [&told] (const juce::File& file, const juce::String& reason) {
        told.add (file.getFileName() + ": " + reason);
    };

    // Each case pairs a file with the exact reason text that must be reported for it.
    const struct
    {
        juce::File file;
        juce::String reason;
    } cases[] {
        { folder / "missing.wav", "the file does not exist" },
        { folder / "folder.wav", "it is a folder, not a file" },
        { pipe, "it is not a regular file" },
        { text, "it is not an audio file of a format Velamor reads (WAV, AIFF, FLAC, Ogg Vorbis, MP3)" },
        { writeLevelWav (folder / "empty.wav", 0.5f, 0), "it holds no audio" },
    };

    for (const auto& c : cases)
    {
        told.clear();
        EXPECT_FALSE (sampler.loadFileChosenByUser (c.file));
        // Exactly one line per refusal: a reason sent twice, or none, fails.
        EXPECT_EQ (told, juce::StringArray (c.file.getFileName() + ": " + c.reason));
    }

    told.clear();
    // A successful load reports nothing.
    EXPECT_TRUE (sampler.loadFileChosenByUser (good));
    EXPECT_TRUE (told.isEmpty());
}

// In the program, the refusal reaches the user as an alert.
TEST (SamplerInAProcessor, ARefusedSoundFileIsShownAsAnAlert)
{
    testing_support::ScratchFolder scratch;
    const auto text = scratch / "notes.wav";
    text.replaceWithText ("not audio at all");
    KrProcessor processor;
    auto& manager = processor.getManager();

    EXPECT_FALSE (manager.getSampler().loadFileChosenByUser (text));
    // Inside a processor, a refusal queues one loadSoundFailed alert, whose subject is built from
    // the file and the reason.
    EXPECT_EQ (manager.getAlertPresenter().getPendingKinds(), juce::Array<int> { KrAlerts::loadSoundFailed });
    EXPECT_EQ (manager.getAlertPresenter().getPendingSubjects(),
               juce::StringArray (KrAlerts::folderAndReason (text, "it is not an audio file of a format Velamor reads (WAV, AIFF, FLAC, Ogg Vorbis, MP3)")));
}

TEST_F (SamplerModel, StateRoundTripKeepsEverySetting)
{
    const auto file = writeLevelWav (folder / "level.wav", 0.5f, 3000);
    ASSERT_TRUE (sampler.loadFile (file));
    sampler.setAttack (0.1f, false);
    sampler.setDecay (0.2f, false);
    sampler.setSustain (0.6f, false);
    sampler.setRelease (0.7f, false);
    sampler.setVolume (-12.5f, false);
    sampler.setPan (0.25f, false);
    sampler.setStartPosition (0.1f, false);
    sampler.setEndPosition (0.9f, false);
    sampler.setLoopActive (false, false);
    sampler.setStartLoop (0.2f, false);
    sampler.setEndLoop (0.8f, false);
    sampler.setTranspose (5, false);
    sampler.setActive (false, false);
    sampler.setSolo (true, false);

    juce::XmlElement root ("state");
    sampler.saveStateToXml (&root);
    // Saving into a null element must do nothing harmful.
    sampler.saveStateToXml (nullptr);
    auto* e = root.getChildByName ("sampler");
    ASSERT_NE (e, nullptr);

    juce::StringArray names;

    for (int i = 0; i < e->getNumAttributes(); ++i)
        names.add (e->getAttributeName (i));

    // The attribute names and their order are fixed.
    EXPECT_EQ (names, (juce::StringArray { "lastPath", "soundFile", "attack", "decay", "sustain", "release", "volume", "pan",
                                           "startPosition", "endPosition", "loopActive", "startLoop", "endLoop", "transpose",
                                           "active", "solo", "loadedFactorySampleIndex" }));
    EXPECT_EQ (e->getStringAttribute ("soundFile"), file.getFullPathName());
    EXPECT_EQ (e->getStringAttribute ("loopActive"), "0");
    // With a file loaded, the saved factory index is -1.
    EXPECT_EQ (e->getStringAttribute ("loadedFactorySampleIndex"), "-1");

    SamplerTestOwner other;
    auto& restored = other.sampler;
    SamplerLog otherLog;
    restored.addListener (&otherLog);
    // Restoring into a second owner shows the state alone carries every setting.
    restored.loadStateFromXml (&root);
    restored.removeListener (&otherLog);

    EXPECT_EQ (restored.getSoundFile(), file);
    EXPECT_EQ (restored.getCurrentSound()->getLength(), 3000);
    EXPECT_EQ (restored.getLoadedFactorySampleIndex(), -1);
    expectEnvelope (restored.getEnvelope(), 0.1f, 0.2f, 0.6f, 0.7f);
    EXPECT_FLOAT_EQ (restored.getVolume(), -12.5f);
    EXPECT_FLOAT_EQ (restored.getPan(), 0.25f);
    expectPoints (restored, 0.1f, 0.9f, 0.2f, 0.8f);
    EXPECT_FALSE (restored.isLoopActive());
    EXPECT_FALSE (restored.getCurrentSound()->loopActive);
    EXPECT_EQ (restored.getTranspose(), 5);
    EXPECT_EQ (restored.getCurrentSound()->transpose, 5);
    EXPECT_FALSE (restored.isActive());
    EXPECT_TRUE (restored.isSolo());
    // The envelope is the last thing notified during a restore.
    EXPECT_EQ (otherLog.log[otherLog.log.size() - 1], "envelope");
    EXPECT_TRUE (otherLog.log.contains ("pan 0.250"));

    juce::XmlElement again ("state");
    restored.saveStateToXml (&again);
    // isEquivalentTo with false also compares attribute order, so a second save must reproduce the
    // first exactly.
    EXPECT_TRUE (again.isEquivalentTo (&root, false));
}

// Each hostile value is either limited or ignored, as these checks show.
TEST_F (SamplerModel, HostileStateValuesAreLimitedOrIgnored)
{
    const juce::File before = sampler.getLastPath();
    auto root = juce::parseXML (R"(<state><sampler lastPath="../../etc" soundFile="relative.wav" attack="nan" decay="1e30"
        sustain="-4" release="inf" volume="1e9" pan="-7" startPosition="-2" endPosition="9" loopActive="1"
        startLoop="nan" endLoop="-1" transpose="100000" active="1" solo="0" loadedFactorySampleIndex="7"/></state>)");
    ASSERT_NE (root, nullptr);

    // Attack is set to 0.05 first, so an attack of 0.01 afterwards proves that the factory reload
    // reset it.
    sampler.setAttack (0.05f, false);
    sampler.loadStateFromXml (root.get());

    // A factory index of 7 ends up as index 0, with the factory sound's 22380 frames.
    EXPECT_EQ (sampler.getLoadedFactorySampleIndex(), 0);
    EXPECT_EQ (sampler.getCurrentSound()->getLength(), 22380);
    EXPECT_EQ (sampler.getLastPath(), before);
    // The factory sound resets the envelope; the state's non-numbers keep those values.
    expectEnvelope (sampler.getEnvelope(), 0.01f, 1.0f, 0.0f, 0.3f);
    // Worked limits: decay 1e30 becomes 1, sustain -4 becomes 0, volume 1e9 becomes 6, pan -7
    // becomes -1. A start of -2 becomes 0, an end of 9 becomes 1, and transpose 100000 becomes 48.
    // The not-a-number loop start keeps 0, and a loop end of -1 becomes 0.01, the minimum gap
    // above it.
    EXPECT_FLOAT_EQ (sampler.getVolume(), 6.0f);
    EXPECT_FLOAT_EQ (sampler.getPan(), -1.0f);
    expectPoints (sampler, 0.0f, 1.0f, 0.0f, 0.01f);
    EXPECT_EQ (sampler.getTranspose(), 48);

    // Relative paths name no file: the sound and the folder of last use stay.
    auto relative = juce::parseXML (R"(<s><sampler soundFile="x.wav" lastPath="../y" loadedFactorySampleIndex="-1"/></s>)");
    const auto playing = sampler.getCurrentSound();
    // A relative soundFile and a relative lastPath are both ignored.
    sampler.loadStateFromXml (relative.get());
    EXPECT_EQ (sampler.getCurrentSound(), playing);
    EXPECT_EQ (sampler.getLastPath(), before);
}

TEST_F (SamplerModel, AStateWithoutItsFileOrWithoutSamplerKeepsTheSound)
{
    const auto playing = sampler.getCurrentSound();
    listen();
    // A null element and a state with no sampler child change nothing and notify nothing.
    sampler.loadStateFromXml (nullptr);
    juce::XmlElement bare ("state");
    sampler.loadStateFromXml (&bare);
    EXPECT_TRUE (log.log.isEmpty());

    auto* e = bare.createNewChildElement ("sampler");
    e->setAttribute ("loadedFactorySampleIndex", -1);
    e->setAttribute ("soundFile", (folder / "gone.wav").getFullPathName());
    e->setAttribute ("volume", "-3");
    // The named file is missing: the sound stays, but the volume in the same element is still
    // applied and the index stays -1.
    sampler.loadStateFromXml (&bare);

    EXPECT_EQ (sampler.getCurrentSound(), playing);
    EXPECT_FLOAT_EQ (sampler.getVolume(), -3.0f);
    EXPECT_EQ (sampler.getLoadedFactorySampleIndex(), -1);

    juce::XmlElement saved ("state");
    sampler.saveStateToXml (&saved);
    // A file that failed to load is not saved; the soundFile attribute is left empty.
    EXPECT_EQ (saved.getChildByName ("sampler")->getStringAttribute ("soundFile"), "");
}

TEST_F (SamplerModel, AStatePreparedAheadSwapsInTheSoundDecodedThen)
{
    const auto file = writeLevelWav (folder / "prepared.wav", 0.5f, 1234);
    juce::XmlElement root ("state");
    auto* e = root.createNewChildElement ("sampler");
    e->setAttribute ("loadedFactorySampleIndex", -1);
    e->setAttribute ("soundFile", file.getFullPathName());

    // The sound is decoded here, ahead of the load.
    sampler.prepareStateFromXml (&root);
    // Proof that the load uses the decoded sound: the file can be read no more.
    file.replaceWithText ("gone");
    // The file now holds only text, so this load can yield 1234 frames only if it uses the sound
    // decoded ahead.
    sampler.loadStateFromXml (&root);

    EXPECT_EQ (sampler.getCurrentSound()->getLength(), 1234);
    EXPECT_EQ (sampler.getSoundFile(), file);
}
