#include "sheet_calls.hpp"

#include "launcher_window.hpp"

namespace korvo::launcher {

// The parameters' names are the root's, so the root's argument list passes the package it holds.
#define KORVO_SHEET_CALL_BODY_app(callback, params, args)
#define KORVO_SHEET_CALL_BODY_sheet(callback, params, args)
#define KORVO_SHEET_CALL_BODY_tick(callback, params, args)
#define KORVO_SHEET_CALL_BODY_sheet_package(callback, params, args) \
  void SheetCalls::callback KORVO_WITHOUT_PACKAGE params {          \
    const QString package = root_.loaded_settings_package();        \
    root_.callback args;                                            \
  }
#define KORVO_SHEET_CALL_BODY(callback, kind, params, args) KORVO_SHEET_CALL_BODY_##kind(callback, params, args)
KORVO_ROOT_CALLBACKS(KORVO_SHEET_CALL_BODY)

}  // namespace korvo::launcher
