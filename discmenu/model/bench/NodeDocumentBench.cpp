// The menu document at scale: saving and loading a document of 10 000 nodes (pages of linked
// items with metadata) against libxml2 parsing and writing the same file directly. The "ratio"
// counters are the medians of the rounds' ratios; each round times both sides one after the
// other on the heap as the round before left it (nothing tidies it between the steps).
// "wrapper_save_ms" is the time the XML wrapper alone takes to build and write a document of the
// same elements and attributes, without nodes. The save is durable (it waits for the disc twice,
// fsync, which libxml2's does not), so its ratio is given for processor time too
// ("save_cpu_ratio").

#include "../tests/SampleNodes.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace EditorBase;
using namespace SampleNodes;
using Clock = std::chrono::steady_clock;

std::string Folder()
{
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

void InitialiseCom()
{
    static bool initialised = SUCCEEDED(CoInitialize(nullptr));
    (void)initialised;
}

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The process's processor time in seconds.
double CpuSeconds()
{
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

int CountNodes(Node* node)
{
    int count = 1;
    if (auto* composite = dynamic_cast<CompositeNode*>(node)) {
        for (int i = 0; i < composite->GetChildCount(); ++i) {
            count += CountNodes(composite->GetChild(i));
        }
    }
    return count;
}

// The document, 100 pages of 99 items and a root: 10 000 nodes. Every item links its
// predecessor on the page, every tenth one the first item of the document, and every page
// carries metadata with a path.
Document* BuildDocument(NodeFactory* factory)
{
    auto* document = static_cast<Document*>(factory->Create(kDocumentType));
    document->SetName(u"Menu");
    Item* first = nullptr;
    for (int p = 0; p < 100; ++p) {
        auto* page = static_cast<CompositeNode*>(document->CreateNamedChild(kGroupType, u"Page", 0));
        VariantValue index;
        VARIANT* v = index.Out();
        v->vt = VT_INT;
        v->intVal = p;
        page->EnsureAttributes()->Set(u"index", index.Get());
        SetStringVariant(index.Out(), u"$PH:/home/user/Videos/menu/back.png");
        page->EnsureAttributes()->Set(u"background", index.Get());
        Item* previous = nullptr;
        for (int i = 0; i < 99; ++i) {
            auto* item = static_cast<Item*>(page->CreateNamedChild(kItemType, u"Button", 0));
            item->x1 = i * 1.5;
            if (previous) {
                item->neighbour->SetTarget(previous);
            }
            if (!first) {
                first = item;
            } else if (i % 10 == 0) {
                item->target->SetTarget(first);
            }
            previous = item;
        }
    }
    return document;
}

// The same elements and attributes written straight through the XML wrapper, without nodes:
// the part of a save that the wrapper's document costs by itself.
double SaveThroughWrapper(const std::string& path)
{
    auto start = Clock::now();
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper root = document.AppendNode(u"Menu");
    root.SetAttributeValue(u"typeid", u"#7fd");
    for (int p = 0; p < 100; ++p) {
        XML::XMLNodeWrapper page = root.AppendNode(u"Page");
        page.SetAttributeValue(u"typeid", u"#7f0");
        page.SetAttributeValue(u"mtd_index", u"$SI:1");
        page.SetAttributeValue(u"mtd_background", u"$PH:$basepath$back.png");
        for (int i = 0; i < 99; ++i) {
            XML::XMLNodeWrapper button = page.AppendNode(u"Button");
            button.SetAttributeValue(u"typeid", u"#7f1");
            button.SetAttributeValue(u"localid", u"#5a3c1f2e");
            button.SetAttributeValue(u"x1", u"1.500000");
            button.AppendNode(u"Neighbour").SetAttributeValue(u"nodeid", u"#5a3c1f2d");
        }
    }
    document.Save(UnicodeString(Platform::Utf8ToUtf16(path)).c_str());
    return Seconds(start);
}

// The median of the rounds' values.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_SaveAndLoadMenuDocument(benchmark::State& state)
{
    InitialiseCom();
    NodeFactory* factory = new Factory;
    Document* document = BuildDocument(factory);
    const std::string path = Folder() + "/menu-bench.xml";
    const std::string rawPath = Folder() + "/menu-bench-raw.xml";
    const UnicodeString widePath(Platform::Utf8ToUtf16(path));
    const int nodes = CountNodes(document);
    std::vector<double> save, load, rawSave, rawLoad, wrapperSave, saveRatio, saveCpuRatio, loadRatio;
    for (auto _ : state) {
        auto start = Clock::now();
        double cpu = CpuSeconds();
        if (!document->SaveToFile(widePath, nullptr)) {
            state.SkipWithError("saving failed");
            break;
        }
        save.push_back(Seconds(start));
        const double saveCpu = CpuSeconds() - cpu;

        start = Clock::now();
        auto* loaded = static_cast<Document*>(factory->Create(kDocumentType));
        bool read = loaded->LoadFromFile(widePath, nullptr) && CountNodes(loaded) == nodes;
        load.push_back(Seconds(start));
        loaded->Release();
        if (!read) {
            state.SkipWithError("loading failed");
            break;
        }

        start = Clock::now();
        xmlDocPtr raw = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
        rawLoad.push_back(Seconds(start));
        start = Clock::now();
        cpu = CpuSeconds();
        xmlSaveFile(rawPath.c_str(), raw);
        rawSave.push_back(Seconds(start));
        const double rawSaveCpu = CpuSeconds() - cpu;
        xmlFreeDoc(raw);

        wrapperSave.push_back(SaveThroughWrapper(rawPath));
        saveRatio.push_back(save.back() / rawSave.back());
        saveCpuRatio.push_back(saveCpu / rawSaveCpu);
        loadRatio.push_back(load.back() / rawLoad.back());
    }
    document->Release();
    factory->Release();
    state.counters["nodes"] = nodes;
    state.counters["save_ms"] = Median(save) * 1000;
    state.counters["load_ms"] = Median(load) * 1000;
    state.counters["libxml2_save_ms"] = Median(rawSave) * 1000;
    state.counters["libxml2_load_ms"] = Median(rawLoad) * 1000;
    state.counters["wrapper_save_ms"] = Median(wrapperSave) * 1000;
    state.counters["save_ratio"] = Median(saveRatio);
    state.counters["save_cpu_ratio"] = Median(saveCpuRatio);
    state.counters["load_ratio"] = Median(loadRatio);
}
BENCHMARK(BM_SaveAndLoadMenuDocument)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace
