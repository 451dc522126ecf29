#pragma once

#include <JuceHeader.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

// File names are whatever bytes the file system holds: names written in Latin-1 or Windows-1252,
// or cut inside a character, are no UTF-8. The program's strings read each broken byte as
// U+FFFD; a document holds that (and U+FFFD for the surrogate or the code point beyond Unicode a
// well-formed sequence may name).
namespace testing_support
{
struct BrokenName
{
    std::string bytes;
    std::string heldAsUtf8; // what a document written with the name holds of it
};

inline std::vector<BrokenName> brokenNameStems()
{
    const std::string replaced = "\xef\xbf\xbd";

    return {
        { "Caf\xe9", "Caf" + replaced },                                                                 // Latin-1
        { "Price 100\x80", "Price 100" + replaced },                                                     // Windows-1252
        { "\x80\x80\x80\x80 leading", replaced + replaced + replaced + replaced + " leading" },          // continuation bytes alone
        { "lead byte at the end\xf1", "lead byte at the end" + replaced },                               // a lead byte without its sequence
        { "cut\xe2\x82", "cut" + replaced + replaced },                                                  // a sequence cut short
        { "\xc0\x80 overlong", replaced + replaced + " overlong" },                                      // an overlong form of NUL
        { "\xed\xa0\x80 surrogate", replaced + " surrogate" },                                           // a surrogate
        { "\xf4\x90\x80\x80 beyond", replaced + " beyond" },                                             // beyond Unicode
        { "\xf8\x88\x80\x80\x80 five", replaced + replaced + replaced + replaced + replaced + " five" }, // a five-byte form
    };
}

// The bytes of a file's name as the file system holds them.
inline std::string nameBytesOf (const juce::File& file) { return file.getFileName().toRawUTF8(); }

// The file of that name in the folder, its name made of the bytes as they are (as the framework's
// folder listing makes it).
inline juce::File childNamedInBytes (const juce::File& folder, const std::string& bytes)
{
    return folder.getChildFile (juce::String (juce::CharPointer_UTF8 (bytes.c_str())));
}

inline void createFileNamed (const juce::File& folder, const std::string& name, const std::string& content)
{
    const auto path = folder.getFullPathName().toStdString() + "/" + name;
    const auto fd = ::open (path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE (fd, 0) << name;
    EXPECT_EQ (::write (fd, content.data(), content.size()), (ssize_t) content.size());
    ::close (fd);
}

// Moves a file into the folder under a name of those bytes.
inline void moveToNameInBytes (const juce::File& file, const juce::File& folder, const std::string& name)
{
    const auto target = folder.getFullPathName().toStdString() + "/" + name;
    ASSERT_EQ (::rename (file.getFullPathName().toRawUTF8(), target.c_str()), 0) << name;
}
} // namespace testing_support
