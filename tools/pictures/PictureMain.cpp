// Renders the pictures of the editor's components to PNG files, one per picture and look.
//
//   velamor_pictures <folder> [name-part...]
//
// Needs an X display (run it under xvfb-run). Only pictures whose name contains one of the
// name parts are rendered when any are given. Exits with 1 when a picture could not be written
// or none matched.
#include "KrPictureBook.h"
#include <cstdlib>
#include <filesystem>

namespace juce
{
// Defined by JUCE's Linux message loop; not in a public header.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
juce::JUCEApplicationBase* noApplication() { return nullptr; }

void runMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Moving the pointer onto the second row of an open pop-up shows a row's hover state. Menus
// follow the real pointer, so it moves on the X display; the move is also handed to the window
// at once, so custom rows see it without waiting for the X server's report.
void pointAtSecondRowOfOpenMenu (juce::Component& top)
{
    auto* peer = top.getPeer();

    for (auto* child : top.getChildren())
    {
        if (peer == nullptr || child->getName() != "menu" || child->getNumChildComponents() < 3)
            continue;

        const auto row = child->getChildComponent (2)->getScreenBounds().getCentre();
        juce::Desktop::setMousePosition (row);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (row.toFloat()), {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }
}

bool render (const KrPicture& picture, const KrPictureLook& look, const juce::File& folder)
{
    auto tree = picture.create (look);
    juce::Desktop::setMousePosition ({ 0, 0 });
    tree->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    tree->setTopLeftPosition (20, 20);
    tree->setVisible (true);
    runMessages (100);

    if (picture.stage != nullptr)
        picture.stage (*tree);

    runMessages (200);
    pointAtSecondRowOfOpenMenu (*tree);
    runMessages (200);

    const auto image = tree->createComponentSnapshot (tree->getLocalBounds(), true, 1.0f);
    const auto file = folder.getChildFile (picture.name + "-" + look.name + ".png");
    file.deleteFile();

    bool written = false;

    if (auto stream = file.createOutputStream())
        written = juce::PNGImageFormat().writeImageToStream (image, *stream);

    juce::PopupMenu::dismissAllActiveMenus();
    runMessages (50);
    tree.reset();
    runMessages (50);

    std::cout << (written ? "wrote " : "FAILED ") << file.getFullPathName() << std::endl;
    return written;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: velamor_pictures <folder> [name-part...]" << std::endl;
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    juce::StringArray nameParts;

    for (int i = 2; i < argc; ++i)
        nameParts.add (argv[i]);

    const auto wanted = [&nameParts] (const juce::String& name) {
        for (const auto& part : nameParts)
            if (name.contains (part))
                return true;

        return nameParts.isEmpty();
    };

    // The picture tests run side by side and may make the same folders at once, which
    // juce::File::createDirectory takes for a failure; this takes a folder another made as made.
    std::error_code ignored;
    std::filesystem::create_directories (folder.getFullPathName().toStdString(), ignored);

    if (! folder.isDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << std::endl;
        return 1;
    }

    // Pages that hold a whole program instance keep their settings and presets in a home of
    // their own, never in the user's.
    const auto home = juce::File::createTempFile ("velamor-pictures-home");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    // Makes JUCE treat this program as an application, which installs its forgiving X error
    // handlers (Xvfb has no window manager, and some atoms it asks for do not exist).
    juce::JUCEApplicationBase::createInstance = &noApplication;
    juce::ScopedJuceInitialiser_GUI gui;
    bool allWritten = true;
    int rendered = 0;

    for (const auto& picture : pictureBook())
    {
        if (! wanted (picture.name))
            continue;

        for (const auto& look : pictureLooks())
        {
            allWritten = render (picture, look, folder) && allWritten;
            ++rendered;
        }
    }

    home.deleteRecursively();

    if (rendered == 0)
        std::cerr << "no picture name contains \"" << nameParts.joinIntoString ("\" or \"") << "\"" << std::endl;

    return allWritten && rendered > 0 ? 0 : 1;
}
