/*
 * Builds a VST3 edit controller of the test's own for an instance that is already hosted. It finds
 * the instance's IComponent through JUCE's extensions visitor, reopens the loaded module to reach
 * its factory, creates the controller class the component names, initializes it and connects it to
 * the component. The destructor undoes these steps in reverse order: disconnect, release the
 * connection points, terminate and release the controller, then close the module.
 */
#include "host/HostEditController.h"
#include "host/HostedPlugin.h"
#include <dlfcn.h>
#include <stdexcept>

using namespace Steinberg;

namespace
{
Vst::IComponent* componentOf (juce::AudioPluginInstance& instance)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    } visitor;

    instance.getExtensions (visitor);

    // Any instance whose extensions are not a VST3 client leaves the pointer null.
    if (visitor.component == nullptr)
        throw std::runtime_error ("the instance is no VST3 plug-in");

    return visitor.component;
}

// The module of the bundle the instance was loaded from (a benchmark may load another build's).
juce::File moduleFileOf (juce::AudioPluginInstance& instance)
{
    const auto bundle = instance.getPluginDescription().fileOrIdentifier;
    // The search is recursive under Contents, and the first .so file listed is the one taken.
    const auto found = juce::File (bundle).getChildFile ("Contents").findChildFiles (juce::File::findFiles, true, "*.so");

    if (found.isEmpty())
        throw std::runtime_error ("no module in " + bundle.toStdString());

    return found.getFirst();
}

template <typename Interface>
Interface* queried (FUnknown* object, const TUID iid)
{
    Interface* result = nullptr;

    // A successful query hands back a reference of its own, which the destructor releases.
    if (object == nullptr || object->queryInterface (iid, (void**) &result) != kResultOk)
        throw std::runtime_error ("a VST3 interface the test needs is missing");

    return result;
}
} // namespace

HostEditController::HostEditController (juce::AudioPluginInstance& instance, Vst::IComponentHandler* handler)
    : instanceComponent (componentOf (instance))
{
    // The host has loaded the module: this takes one more reference to it.
    module = dlopen (moduleFileOf (instance).getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
    // With RTLD_NOLOAD, dlopen returns null when the module is not already loaded, so this never
    // loads a second copy; that case ends in the factory error below.
    const auto getFactory = module != nullptr ? (IPluginFactory * (PLUGIN_API*) ()) dlsym (module, "GetPluginFactory") : nullptr;
    auto* factory = getFactory != nullptr ? getFactory() : nullptr;

    if (factory == nullptr)
        throw std::runtime_error ("the plug-in's factory could not be reached");

    TUID controllerClass;
    instanceComponent->getControllerClassId (controllerClass);
    void* made = nullptr;
    factory->createInstance ((FIDString) controllerClass, (FIDString) Vst::IEditController_iid, &made);
    // The factory is no longer needed: the controller made by createInstance holds its own
    // reference.
    factory->release();
    editController = static_cast<Vst::IEditController*> (made);

    if (editController == nullptr)
        throw std::runtime_error ("the plug-in made no edit controller");

    // No host context is given to the controller.
    editController->initialize (nullptr);

    if (handler != nullptr)
        editController->setComponentHandler (handler);

    componentConnection = queried<Vst::IConnectionPoint> (instanceComponent, Vst::IConnectionPoint_iid);
    controllerConnection = queried<Vst::IConnectionPoint> (editController, Vst::IConnectionPoint_iid);
    controllerConnection->connect (componentConnection);
}

HostEditController::~HostEditController()
{
    controllerConnection->disconnect (componentConnection);
    controllerConnection->release();
    componentConnection->release();
    editController->terminate();
    editController->release();

    if (module != nullptr)
        dlclose (module);
}

Vst::ParamID HostEditController::parameterId (const juce::String& title)
{
    for (int32 i = 0; i < editController->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        // The title is a UTF-16 array; the first parameter whose title matches exactly wins, and
        // any index whose info cannot be read is skipped.
        if (editController->getParameterInfo (i, info) == kResultOk
            && juce::String (juce::CharPointer_UTF16 ((juce::CharPointer_UTF16::CharType*) info.title)) == title)
            return info.id;
    }

    throw std::runtime_error ("no parameter " + title.toStdString());
}
