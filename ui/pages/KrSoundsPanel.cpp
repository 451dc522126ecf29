/*
 * Builds the sampler's page, wires each control to a sampler setter and keeps the controls in step
 * through the sampler's listener callbacks. The constructor creates every child, shows the
 * sampler's current state without notifications, and only then registers as a listener, because
 * each callback writes to those children. The sizes in resized and getCardBounds are fractions of
 * the page's width and height, so the layout scales with the page. The destructor removes the
 * listener before the children are destroyed.
 */
#include "ui/pages/KrSoundsPanel.h"
#include "engine/tables/IdentifierStrings.h"
#include "engine/tables/MusicTables.h"
#include "engine/tables/TooltipTable.h"
#include "ui/workarea/KrLookColours.h"

using tables::getFactorySounds;
using tables::setIdAndTooltip;

KrSoundsPanel::KrSoundsPanel (KrManager& managerToUse)
    : manager (managerToUse), sampler (&managerToUse.getSampler())
{
    // Each pair holds the address of a member unique_ptr, so the loop fills the member itself. The
    // labels ignore clicks, so a press on one reaches the page's mouseDown.
    for (auto [label, text] : { std::pair { &titleLabel, "SOUND PANEL" }, std::pair { &volumeLabel, "VOLUME" } })
    {
        *label = std::make_unique<juce::Label>();
        (*label)->setText (text, juce::dontSendNotification);
        (*label)->setInterceptsMouseClicks (false, false);
        (*label)->setJustificationType (juce::Justification::centred);
        (*label)->setLookAndFeel (&labelLAF);
        addAndMakeVisible (label->get());
    }

    loadButton = makeButton ("load", KrIds::Load_File, false, 28.0f);
    loadButton->drawLeftLine = loadButton->drawRightLine = true;
    loadButton->lineInsetPercent = 26.1401f;
    loadButton->onClick = [this] { sampler->loadFileFromDialog(); };

    loopButton = makeButton ("loop", KrIds::Loop_Active, true, 34.3646f);
    // The loop button toggles on click, so by the time onClick runs the toggle state already holds
    // the new value that is passed on.
    loopButton->onClick = [this] { sampler->setLoopActive (loopButton->getToggleState(), false); };

    factoryButton = makeButton ("factory", KrIds::load_Factory_Sound, false, 28.0f);
    factoryButton->onClick = [this] { sampler->loadFactorySound(); };

    envelopeComponent = std::make_unique<KrEnvelopeComponent> (manager);
    using Setter = void (KrSampler::*) (float, bool);
    // The order of these setters must match the slider indices 0 to 3 and the order of values in
    // showEnvelope.
    const Setter setters[] { &KrSampler::setAttack, &KrSampler::setDecay, &KrSampler::setSustain, &KrSampler::setRelease };

    for (int i = 0; i < 4; ++i)
    {
        auto& slider = envelopeComponent->getSlider (i);
        // The setter is captured by value and the slider by reference; the slider belongs to
        // envelopeComponent, which lives as long as the page.
        slider.onValueChange = [this, &slider, setter = setters[i]] { std::invoke (setter, sampler, (float) slider.getValue(), false); };
        // A drag's many value changes fall between a single beginAction and a single commitAction.
        slider.onDragStart = [this] { manager.getActionManager().beginAction(); };
        slider.onDragEnd = [this] { manager.getActionManager().commitAction(); };
    }

    addAndMakeVisible (*envelopeComponent);
    thumbnail = std::make_unique<KrAudioThumbnail> (manager);
    addAndMakeVisible (*thumbnail);

    // The empty id makes makeButton skip setting an id and tooltip.
    closeButton = makeButton ("close", {}, false, 32.0f);
    closeButton->onClick = [this] { manager.setExtraPanel (KrExtraPanel::none); };
    powerButton = makeButton ("power", KrIds::Active_Sampler, true, 28.5f);
    powerButton->onClick = [this] { sampler->setActive (powerButton->getToggleState(), false); };

    volumeSlider = std::make_unique<juce::Slider>();
    volumeSlider->setSliderStyle (juce::Slider::LinearBar);
    // The range is in decibels, from -100 to +6, and a double-click sets the bar back to 0.
    volumeSlider->setRange (-100.0, 6.0, 0.001);
    volumeSlider->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    volumeSlider->setLookAndFeel (&sliderLAF);
    volumeSlider->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    volumeSlider->setDoubleClickReturnValue (true, 0.0);
    setIdAndTooltip (volumeSlider.get(), KrIds::Volume);
    volumeSlider->onValueChange = [this] { sampler->setVolume ((float) volumeSlider->getValue(), false); };
    addAndMakeVisible (*volumeSlider);

    // Every value below is set with dontSendNotification, so showing the state calls no sampler
    // setter.
    thumbnail->getThumbnail().setSource (new juce::FileInputSource (sampler->getSoundFile()));
    showEnvelope (*sampler);
    loopButton->setToggleState (sampler->isLoopActive(), juce::dontSendNotification);
    powerButton->setToggleState (sampler->isActive(), juce::dontSendNotification);
    enableSamplerControls (sampler->isActive());
    volumeSlider->setValue (sampler->getVolume(), juce::dontSendNotification);
    // This runs after the file source is set, so when a factory sound is loaded its reader
    // replaces the file view.
    showFactorySound();

    updateColours();
    sampler->addListener (this);
}

KrSoundsPanel::~KrSoundsPanel()
{
    sampler->removeListener (this);
    volumeSlider->setLookAndFeel (nullptr);
    titleLabel->setLookAndFeel (nullptr);
    volumeLabel->setLookAndFeel (nullptr);
}

std::unique_ptr<KrButtonWithOneIconCustomColour> KrSoundsPanel::makeButton (const juce::String& icon, const juce::String& id,
                                                                            bool toggles, float reduction)
{
    auto button = std::make_unique<KrButtonWithOneIconCustomColour> (icon);
    button->setClickingTogglesState (toggles);
    button->iconReductionPercent = reduction;

    // An empty id leaves the button with no id and no tooltip.
    if (id.isNotEmpty())
        setIdAndTooltip (button.get(), id);

    addAndMakeVisible (*button);
    return button;
}

void KrSoundsPanel::updateColours()
{
    const auto look = KrLookColours::read (manager);
    backgroundColour = look.background;
    mainColour = look.main;
    labelLAF.setColour (juce::Label::textColourId, mainColour);
    sliderLAF.backgroundColour = backgroundColour;
    sliderLAF.mainColour = mainColour;
    envelopeComponent->updateColours();

    for (auto* button : { closeButton.get(), powerButton.get(), loadButton.get(), loopButton.get(), factoryButton.get() })
    {
        button->onColour = mainColour;
        // An unlit button uses the main colour at alpha 0x80, about half opacity.
        button->offColour = mainColour.withAlpha ((juce::uint8) 0x80);
        button->updateIcon();
    }
}

//==============================================================================================
void KrSoundsPanel::enableSamplerControls (bool active)
{
    // Power, close and factory are not in this list, so they stay enabled while the sampler is
    // off.
    for (juce::Component* control : std::initializer_list<juce::Component*> {
             thumbnail.get(), envelopeComponent.get(), loopButton.get(), loadButton.get(), volumeSlider.get() })
        control->setEnabled (active);
}

void KrSoundsPanel::showEnvelope (const KrSampler& from)
{
    const auto envelope = from.getEnvelope();
    const float values[] { envelope.attack, envelope.decay, envelope.sustain, envelope.release };

    // Values are set without notification so that they are not sent back to the sampler.
    for (int i = 0; i < 4; ++i)
        envelopeComponent->getSlider (i).setValue (values[i], juce::dontSendNotification);
}

// The embedded factory sound has no file: the view reads it from memory.
void KrSoundsPanel::showFactorySound()
{
    const auto index = sampler->getLoadedFactorySampleIndex();
    const auto& sounds = getFactorySounds();

    // A negative index or one past the table's end returns early and leaves the thumbnail as it
    // is.
    if (! juce::isPositiveAndBelow (index, (int) sounds.size()))
        return;

    const auto& [data, size] = sounds[(size_t) index];

    // With false, the stream reads the table's bytes in place instead of copying them. If no
    // registered format reads the data, createReaderFor returns null and the view is left
    // unchanged.
    if (auto* reader = sampler->getFormatManager().createReaderFor (
            std::make_unique<juce::MemoryInputStream> (data, (size_t) size, false)))
        thumbnail->getThumbnail().setReader (reader, index);
}

void KrSoundsPanel::samplerActiveChanged (KrSampler* from, bool active)
{
    if (from != sampler)
        return;

    powerButton->setToggleState (active, juce::dontSendNotification);
    enableSamplerControls (active);
}

void KrSoundsPanel::sampleFileLoaded (KrSampler* from, const juce::File& file)
{
    if (from == sampler)
        thumbnail->getThumbnail().setSource (new juce::FileInputSource (file));
}

void KrSoundsPanel::envelopeChanged (KrSampler* from)
{
    // Unlike the other callbacks, this one shows the envelope of any non-null sampler, not only
    // this page's own.
    if (from != nullptr)
        showEnvelope (*from);
}

void KrSoundsPanel::volumeChanged (KrSampler* from, float decibels)
{
    if (from == sampler)
        volumeSlider->setValue (decibels, juce::dontSendNotification);
}

void KrSoundsPanel::loopActiveChanged (KrSampler* from, bool on)
{
    if (from == sampler)
        loopButton->setToggleState (on, juce::dontSendNotification);
}

void KrSoundsPanel::factorySoundLoaded (KrSampler* from, int index)
{
    // A negative index is ignored here as well as by the range check in showFactorySound.
    if (from == sampler && index >= 0)
        showFactorySound();
}

//==============================================================================================
juce::Rectangle<int> KrSoundsPanel::getCardBounds() const
{
    // Example: with w = 1000 and h = 800, cardWidth is 422 and tall is 560, giving x = 289, y =
    // 120 and height = 560 - 120 = 440. The jmax keeps the height from going negative.
    const auto w = getWidth(), h = getHeight();
    const auto cardWidth = juce::roundToInt ((float) w * 0.422149f);
    const auto tall = juce::roundToInt ((float) h * 0.7f);
    return { (w - cardWidth) / 2, (h - tall) / 2, cardWidth, juce::jmax (0, tall - juce::roundToInt ((float) h * 0.15f)) };
}

void KrSoundsPanel::mouseDown (const juce::MouseEvent& e)
{
    // The veil closes the page only on a press outside the card.
    if (! getCardBounds().contains (e.getPosition()))
        manager.setExtraPanel (KrExtraPanel::none);
}

void KrSoundsPanel::paint (juce::Graphics& g)
{
    g.fillAll (mainColour.withAlpha ((juce::uint8) 0x1A));
    KrDrawing::drawPageCard (g, getCardBounds().toFloat(), getLocalBounds(), backgroundColour, mainColour);
}

void KrSoundsPanel::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto fh = (float) h;
    const auto card = getCardBounds();
    // The corner buttons are squares whose side is 5% of the larger dimension: for a page of 1000
    // by 800, d = 50.
    const auto d = juce::jmax (0, juce::roundToInt ((float) juce::jmax (w, h) * 0.05f));
    const auto columnWidth = juce::roundToInt ((float) w * 0.27149498f);
    const auto columnX = (w - columnWidth) / 2;

    closeButton->setBounds (card.getRight() - d, card.getY(), d, d);
    powerButton->setBounds (card.getX(), card.getY(), d, d);
    titleLabel->setBounds (card.getX(), juce::roundToInt (fh * 0.157663f), card.getWidth(),
                           juce::jmax (0, juce::roundToInt (fh * 0.045f)));
    thumbnail->setBounds (columnX, juce::roundToInt (fh * 0.22738199f), columnWidth, juce::roundToInt (fh * 0.11747699f));

    juce::Rectangle<int> row (columnX, juce::roundToInt (fh * 0.34046698f), columnWidth,
                              juce::roundToInt (fh * 0.047196295f));

    // The three buttons share the row in equal thirds. For a column 271 wide each gets 90, and the
    // leftover pixel stays empty.
    for (auto* button : { factoryButton.get(), loadButton.get(), loopButton.get() })
        button->setBounds (row.removeFromLeft (columnWidth / 3));

    envelopeComponent->setBounds (columnX, juce::roundToInt (fh * 0.404205f), columnWidth,
                                  juce::roundToInt (fh * 0.16887899f));
    volumeLabel->setBounds (columnX, juce::roundToInt (fh * 0.595982f), columnWidth, juce::roundToInt (fh * 0.0305606f));
    volumeSlider->setBounds (columnX, juce::roundToInt (fh * 0.625889f), columnWidth, juce::roundToInt (fh * 0.0324293f));
}
