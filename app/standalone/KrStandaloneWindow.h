#pragma once

#include "app/standalone/KrStandaloneHolder.h"

// The standalone program's main window; its content is the holder's editor.
class KrStandaloneWindow : public juce::DocumentWindow
{
public:
    explicit KrStandaloneWindow (const juce::String& name);
    ~KrStandaloneWindow() override;

    void closeButtonPressed() override;

    KrStandaloneHolder& getHolder() { return *holder; }

private:
    std::unique_ptr<KrStandaloneHolder> holder;

    JUCE_DECLARE_NON_COPYABLE (KrStandaloneWindow)
};
