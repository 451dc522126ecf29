#include "ui/widgets/KrIconWithCustomColour.h"
#include "ui/widgets/KrDrawing.h"

KrIconWithCustomColour::KrIconWithCustomColour (const juce::String& name) : iconName (name)
{
}

void KrIconWithCustomColour::setColour (juce::Colour newColour)
{
    // The starting colour only marks "nothing built yet": a look whose colour happens to be
    // that blue must still get its icon.
    if (built && newColour == colour)
        return;

    colour = newColour;
    drawable = KrDrawing::copyIconInColour (iconName, colour);
    built = true;
}
