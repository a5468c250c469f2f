// Repaginating and rebuilding a 99-chapter Blu-ray menu after a change of standard (every page
// loaded again from its layout, scaled and given its chapters) against libxml2 parsing and
// cloning the same layout texts, once for each page: each iteration does both, so the "ratio"
// counter (ours over libxml2) is measured in the same run.

#include "discmenu/editor/SimpleMenuBuilder.h"
#include "discmenu/editor/SimpleMenuFactory.h"

#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"
#include "timeline/model/Init.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/TimeLine.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Parses each text and clones its root, as a rebuild loads and copies each page.
size_t ParseAndClone(const std::vector<std::string>& texts)
{
    size_t nodes = 0;
    for (const std::string& text : texts) {
        xmlDocPtr doc =
            xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NONET);
        if (!doc) {
            continue;
        }
        xmlNodePtr copy = xmlCopyNode(xmlDocGetRootElement(doc), 1);
        nodes += copy ? xmlChildElementCount(copy) + 1 : 0;
        xmlFreeNode(copy);
        xmlFreeDoc(doc);
    }
    return nodes;
}

void BM_RebuildBluRayMenuAgainstLibxml2(benchmark::State& state)
{
    static const bool com = SUCCEEDED(CoInitialize(nullptr));
    if (!com) {
        state.SkipWithError("COM did not start");
        return;
    }
    TimeLineEditing::Init init;
    auto* factory = new SimpleMenu::Factory;
    {
        SimpleMenu::Builder builder(factory);
        TimeLineEditing::TimeLine timeline;
        for (int i = 0; i < 99; ++i) {
            timeline.GetMarkers()->Add()->SetTime(1000.0 * i);
        }
        if (!builder.Initialize()) {
            state.SkipWithError("the builder did not start");
            return;
        }
        MenuBase::Menu* menu = builder.GetProject()->GetMenu();
        menu->SetStandard(4);
        builder.AddTitleSet(&timeline);
        // The texts a rebuild loads: the main layout and one chapters layout for each page.
        std::vector<std::string> texts;
        MenuStyles::PageType* main = builder.FindPageType(u"MainPage");
        MenuStyles::PageType* chapters = builder.FindPageType(u"ChaptersPage");
        if (!main || !chapters || !main->GetLayouts()->GetAt(0)) {
            state.SkipWithError("the style has no Blu-ray layouts");
            return;
        }
        auto utf8 = [](const UnicodeString& text) {
            return Platform::Utf16ToUtf8(std::u16string(text.c_str(), static_cast<size_t>(text.Length())));
        };
        texts.push_back(utf8(main->GetLayouts()->GetAt(0)->GetPageXml()));
        const auto& states = builder.GetPageStates();
        for (size_t i = 1; i < states.size(); ++i) {
            if (MenuStyles::Layout* layout = chapters->FindLayout(states[i].chaptersCount)) {
                texts.push_back(utf8(layout->GetPageXml()));
            }
        }
        double ours = 0;
        double raw = 0;
        int standard = 4;
        for (auto _ : state) {
            standard = standard == 4 ? 8 : 4;
            auto t0 = Clock::now();
            menu->SetStandard(standard);
            builder.RebuildAll();
            auto t1 = Clock::now();
            const size_t nodes = ParseAndClone(texts);
            auto t2 = Clock::now();
            if (nodes == 0 || menu->GetPages()->Count() != static_cast<int>(texts.size())) {
                state.SkipWithError("the menu was not rebuilt");
                return;
            }
            ours += std::chrono::duration<double>(t1 - t0).count();
            raw += std::chrono::duration<double>(t2 - t1).count();
        }
        const double n = static_cast<double>(state.iterations());
        state.counters["ours_ms"] = ours / n * 1000;
        state.counters["libxml2_ms"] = raw / n * 1000;
        state.counters["ratio"] = ours / raw;
        state.counters["pages"] = static_cast<double>(texts.size());
        builder.RemoveTitleSet(0);
    }
    factory->Release();
}
BENCHMARK(BM_RebuildBluRayMenuAgainstLibxml2)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
