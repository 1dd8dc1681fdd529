#include "CoreMenuTables.h"

namespace Kestrune {

namespace {

constexpr MenuRow BLANK_ROW{};

constexpr MenuRow EMPTY_ROWS[] = {BLANK_ROW, BLANK_ROW, BLANK_ROW, BLANK_ROW, BLANK_ROW};

// The remote manager lives on its own thread: the press reaches it queued.
constexpr MenuRow REMOTE_ROWS[] = {
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
    BLANK_ROW,
    {MenuItemKind::SELECT, STR_SK_GO_TO_LOCAL, MenuReceiver::REMOTE_MANAGER, "1onGotoLocal()"},
};

} // namespace

MenuTable const EMPTY_MENU_TABLE = menuTable("empty", EMPTY_ROWS);
MenuTable const REMOTE_MENU_TABLE = menuTable("remote", REMOTE_ROWS);

} // namespace Kestrune
