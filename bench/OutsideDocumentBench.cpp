#include "BenchMessageThread.h"
#include "app/KrProcessor.h"
#include "engine/tables/KrXmlFiles.h"
#include "library/PresetFiles.h"
#include <benchmark/benchmark.h>
#include <string>

// The reader every XML document from outside passes, over documents of one shape from 1 KB to
// the 16 MB a document may be: its time per KB should not grow with the size.
namespace
{
enum Shape
{
    deep,            // elements 32 levels deep, again and again
    wideSiblings,    // empty elements side by side
    textAndElements, // text and an element, again and again
    manyAttributes,  // elements of 2,000 attributes each
    longText,        // one text
    numShapes
};

const char* const shapeNames[] { "deep", "wide siblings", "text and elements", "many attributes", "long text" };

std::string repeated (const std::string& unit, size_t bytes)
{
    std::string out;
    out.reserve (bytes + unit.size());

    while (out.size() + unit.size() <= bytes)
        out += unit;

    return out;
}

std::string unitOf (Shape shape)
{
    switch (shape)
    {
        case deep:
        {
            std::string open, close;

            for (int level = 2; level <= 32; ++level)
            {
                open += "<a>";
                close += "</a>";
            }

            return open + close;
        }
        case wideSiblings:
            return "<b/>";
        case textAndElements:
            return "x<b/>";
        case manyAttributes:
        case longText:
        case numShapes:
            break;
    }

    return "x";
}

// Elements of up to 2,000 attributes each (the distinct names a document may have are fewer
// than 2,048), as many attributes as fit.
std::string elementsOfManyAttributes (size_t bytes)
{
    std::string out;
    out.reserve (bytes);

    while (out.size() + 16 < bytes)
    {
        std::string element = "<e";

        for (int i = 0; i < 2000; ++i)
        {
            const auto attribute = " a" + std::to_string (i) + "=\"v\"";

            if (out.size() + element.size() + attribute.size() + 2 > bytes)
                break;

            element += attribute;
        }

        out += element + "/>";
    }

    return out;
}

std::string bodyOf (Shape shape, size_t bytes)
{
    return shape == manyAttributes ? elementsOfManyAttributes (bytes) : repeated (unitOf (shape), bytes);
}

// A document of about that many bytes (never more) of the shape inside a root.
std::string documentOf (Shape shape, size_t bytes)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>", tail = "</r>\n";
    return head + bodyOf (shape, bytes - head.size() - tail.size()) + tail;
}

// The time per KB of the document, and what became of it.
void setPerKilobyte (benchmark::State& state, size_t bytes, const std::string& what, bool read)
{
    state.counters["per_KB"] = benchmark::Counter ((double) bytes / 1024.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel (what + (read ? ", read" : ", refused"));
}

// A document in memory (a host's state, a dropped file's bytes), through parseXmlText.
void readDocumentShape (benchmark::State& state)
{
    const auto shape = (Shape) state.range (0);
    const auto document = documentOf (shape, (size_t) state.range (1) * 1024 - 16);
    bool read = false;

    for (auto _ : state)
        read = tables::parseXmlText (document.data(), document.size()) != nullptr;

    setPerKilobyte (state, document.size(), shapeNames[shape], read);
}

// What once stalled a start or a host: text and elements side by side, 99,990 of each (500 KB,
// within the limits while text did not count), and 100,001 empty elements (400 KB, refused at
// the limit of nodes).
std::string issueDocumentBody (int which)
{
    return which == 0 ? repeated ("x<b/>", 99990 * 5) : repeated ("<b/>", 100001 * 4);
}

// A preset file whose description holds one of those, as the library's scan reads it (keeping
// the description's elements and text).
void scanPresetOfShape (benchmark::State& state)
{
    const auto body = issueDocumentBody ((int) state.range (0));
    const auto file = juce::File::createTempFile (".krvl");
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KrPresetTag name=\"Shape\" author=\"\" favorite=\"0\">"
                          "<description>"
                          + juce::String (body) + "</description><chordsModel/></KrPresetTag>\n");
    bool read = false;

    for (auto _ : state)
        read = library::readPresetEntry (file).name == "Shape";

    setPerKilobyte (state, (size_t) file.getSize(), shapeNames[state.range (0) == 0 ? textAndElements : wideSiblings], read);
    file.deleteFile();
}

// The same as a host state, restored through the processor as a host restores it.
void restoreHostStateOfShape (benchmark::State& state)
{
    const BenchMessageThread messages;
    KrProcessor processor;
    const auto document = "<a>" + issueDocumentBody ((int) state.range (0)) + "</a>";
    juce::MemoryBlock block;
    tables::copyTextToStateBlock (document.data(), document.size(), block);

    for (auto _ : state)
        processor.setStateInformation (block.getData(), (int) block.getSize());

    setPerKilobyte (state, document.size(), shapeNames[state.range (0) == 0 ? textAndElements : wideSiblings],
                    tables::parseXmlText (document.data(), document.size()) != nullptr);
}

void allShapesAndSizes (benchmark::internal::Benchmark* b)
{
    for (int shape = 0; shape < numShapes; ++shape)
        for (const auto kilobytes : { 1, 16, 256, 1024, 4096, 16384 })
            b->Args ({ shape, kilobytes });

    b->ArgNames ({ "shape", "KB" });
}
} // namespace

BENCHMARK (readDocumentShape)->Apply (allShapesAndSizes)->Unit (benchmark::kMillisecond);
BENCHMARK (scanPresetOfShape)->DenseRange (0, 1)->Unit (benchmark::kMillisecond);
BENCHMARK (restoreHostStateOfShape)->DenseRange (0, 1)->Unit (benchmark::kMillisecond);
