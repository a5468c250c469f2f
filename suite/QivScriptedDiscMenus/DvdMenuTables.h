#pragma once

// Adds the menus of a written menu stream to a DVD's video manager or to one of its title sets.
// The video manager's menu stream VIDEO_TS.VOB follows VIDEO_TS.IFO; a title set's VTS_nn_0.VOB
// follows VTS_nn_0.IFO, before its titles. The IFO gains (in sectors appended to it) the menu
// program chains of one language unit, one chain per page with one cell each, the menu cells'
// addresses and the menu VOBU map; each page's buttons (their rectangles, neighbours and the
// command each runs) go into the highlight information of its navigation packs as the stream is
// written (SetMenuButtons). The titles are
// kept: what points at them moves by the sectors the files before them grew. The .BUP is written
// as the same copy of its IFO.

#include "suite/QivScriptedDiscMenus/DvdMenuVob.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QivScriptedDiscMenus {

// One navigation command of eight bytes.
using DvdCommand = std::vector<uint8_t>;

// The commands the menus' buttons run.
DvdCommand LinkPgcn(int pgcn);                                       // another page of the same menus
DvdCommand JumpTitle(int title);                                     // a title of the disc, from its start
DvdCommand JumpChapter(int titleInSet, int chapter);                 // a chapter of the title set's title
DvdCommand JumpTitleSetMenu(int titleSet, int titleInSet, int menu); // from the video manager
DvdCommand JumpManagerMenu();                                        // the video manager's title menu

struct DvdMenuButton
{
    MenuRect rect; // menu pixels, right and bottom outside
    // The neighbours' button numbers on the page (1 the first), 0 for none: stays on itself.
    int up = 0, down = 0, left = 0, right = 0;
    DvdCommand command; // empty: the button does nothing
};

struct DvdMenuPage
{
    double seconds = 1;
    // The menu this page's chain enters as (2 title menu of the video manager; 3 root and 7
    // chapters menu of a title set), 0 for a chain that is only linked to.
    int entry = 0;
    std::vector<DvdMenuButton> buttons;
};

// Menus of the video manager (titleSet 0) or of title set titleSet. Empty when written;
// otherwise what failed.
std::string AddMenus(const std::string& videoTsFolder, int titleSet, const std::vector<DvdMenuPage>& pages,
                     double frameRate);

// Writes each page's buttons into the highlight information of the navigation packs of its
// cell in the menu stream file (a file not yet under its name: it is changed in place). Empty when
// written; otherwise what failed.
std::string SetMenuButtons(const std::string& vobFile, const std::vector<DvdMenuPage>& pages);

// The video manager's menus, their first page the title menu, without buttons.
std::string AddMenuTables(const std::string& videoTsFolder, const std::vector<double>& pageSeconds,
                          double frameRate);

// Whether the video manager (titleSet 0) or the title set already has menus (a folder built
// before): a build checks before it writes any menu stream, so a refused build changes nothing.
bool HasMenus(const std::string& videoTsFolder, int titleSet);

// A title of the folder as the video manager lists it.
struct DvdTitleEntry
{
    int titleSet = 0;   // 1 the first
    int titleInSet = 0; // 1 the first
    int chapters = 0;
};
// The folder's titles in disc order (title 1 first) and its count of title sets; false when
// VIDEO_TS.IFO cannot be read.
bool ListTitles(const std::string& videoTsFolder, std::vector<DvdTitleEntry>& titles, int& titleSets);

} // namespace QivScriptedDiscMenus
