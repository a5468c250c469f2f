// The main window made, shown and painted, as the program starts it (its data modules already
// made), against a window with the same main menu, a tool bar of buttons, a report list and a
// status bar made, shown and painted, in the same run (pairs interleaved). Counters: cutlane_ms,
// plain_ms (medians) and ratio (ours / the plain window's; aim: at most 3).

#include "cutlane/ProjectCommands.h"
#include "cutlane/TMainForm.h"
#include "cutlane/tests/MainFormDoubles.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The plain window: the main window's menu (5 menus of 4 to 12 commands), a tool bar of 12
// buttons, a report list of 3 columns and a status bar of 2 panels.
double PlainWindowShown()
{
    const auto start = Clock::now();
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 1000, 700);
    auto* menu = Make<TMainMenu>(form.get(), u"MainMenu").Get();
    const int commands[] = {8, 9, 4, 7, 12};
    for (int m = 0; m < 5; ++m) {
        auto* top = Make<TMenuItem>(form.get(), u"").Get();
        top->SetCaption(u"&Menu " + UnicodeString(std::to_string(m)));
        menu->Items()->Add(top);
        for (int c = 0; c < commands[m]; ++c) {
            auto* item = Make<TMenuItem>(form.get(), u"").Get();
            item->SetCaption(u"Command " + UnicodeString(std::to_string(c)));
            top->Add(item);
        }
    }
    form->SetMenu(menu);
    auto* bar = Make<TPanel>(form.get(), form.get(), u"", 0, 0, 1000, 40).Align(alTop).Get();
    for (int b = 0; b < 12; ++b) {
        Make<TButton>(form.get(), bar, u"", 4 + 30 * b, 8, 25, 25);
    }
    auto* list = new TListView(form.get());
    list->SetParent(form.get());
    list->SetAlign(alClient);
    list->SetViewStyle(vsReport);
    for (const char16_t* caption : {u"Name", u"Length", u"Format"}) {
        list->Columns()->Add()->SetCaption(caption);
    }
    auto* status = Make<TStatusBar>(form.get(), form.get(), u"", 0, 680, 1000, 20).Align(alBottom).Get();
    status->Panels()->Add();
    status->Panels()->Add()->SetWidth(200);
    form->Show();
    Application->ProcessMessages();
    form->Repaint();
    return Seconds(start);
}

double CutlaneWindowShown()
{
    const auto start = Clock::now();
    auto form = std::make_unique<TMainForm>(nullptr);
    form->SetProjectCommands(new ProjectCommands(form.get(), *form, nullptr));
    form->Show();
    Application->ProcessMessages();
    form->Repaint();
    const double seconds = Seconds(start);
    form.reset();
    KE::GetProjectManager()->Clear();
    return seconds;
}

void BM_StartToFirstPaint(benchmark::State& state)
{
    static MainFormTesting::ProgramGlobals globals;
    // The first window of the process loads what every later one shares (fonts, styles).
    CutlaneWindowShown();
    PlainWindowShown();
    std::vector<double> ours, plain;
    for (auto _ : state) {
        ours.push_back(CutlaneWindowShown());
        plain.push_back(PlainWindowShown());
    }
    const double cutlane = Median(ours);
    const double reference = Median(plain);
    state.counters["cutlane_ms"] = cutlane * 1000;
    state.counters["plain_ms"] = reference * 1000;
    state.counters["ratio"] = cutlane / reference;
}

} // namespace

BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);
