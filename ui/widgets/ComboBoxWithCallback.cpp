/*
 * Drops context clicks so that the parents open their menu, and reports a press that finds the
 * pop-up already active.
 */
#include "ui/widgets/ComboBoxWithCallback.h"
#include "ui/widgets/KrContextClick.h"

void ComboBoxWithCallback::mouseDown (const juce::MouseEvent& e)
{
    if (isContextClick (e))
        return;

    if (onClickWhilePopupShown != nullptr && isPopupActive())
        onClickWhilePopupShown();

    juce::ComboBox::mouseDown (e);
}
