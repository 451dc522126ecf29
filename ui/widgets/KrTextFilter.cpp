#include "ui/widgets/KrTextFilter.h"
#include <locale>

namespace
{
// Letters and digits of every script. The program runs in the "C" locale, whose wide-character
// classification knows ASCII only; a Unicode one keeps "Café" whole.
bool isLetterOrDigit (juce::juce_wchar c)
{
    static const std::locale unicode = [] {
        try
        {
            return std::locale ("C.UTF-8");
        }
        catch (const std::runtime_error&)
        {
            return std::locale::classic();
        }
    }();

    return std::isalnum ((wchar_t) c, unicode);
}
} // namespace

KrTextFilter::KrTextFilter (const juce::String& allowed) : allowedCharacters (allowed)
{
}

juce::String KrTextFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    return keepAllowed (newInput);
}

juce::String KrTextFilter::keepAllowed (const juce::String& text) const
{
    juce::String kept;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (isLetterOrDigit (*p) || allowedCharacters.containsChar (*p))
            kept << juce::String::charToString (*p);

    return kept;
}
