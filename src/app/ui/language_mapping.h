#pragma once

#include <QList>
#include <QString>
#include <Qt>
#include <functional>
#include <vector>

class QListWidget;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

namespace twinbane {

// Where a text of the language goes.
enum class TLanguageTargetKind {
  kCaption,           // a control's caption or text, a menu item's caption, a tab's caption
  kHint,              // a control's hint (tooltip), trimmed
  kListEntry,         // entry `index` of a drop-down list or of a group of radio buttons
  kWindowCaption,     // the window's title
  kNavigatorCaption,  // caption of navigator item `index`
  kNavigatorHint,     // hint of navigator item `index`, trimmed
};

// One place a text is put: text number `text` goes to the control named `control` (its
// objectName) of the window named `window`. `control` is empty for a window caption and
// for navigator items. A caption shows prefix, the text (in upper case when `upper`), and
// suffix.
struct TLanguageTarget {
  int text;
  const char* window;
  const char* control;
  TLanguageTargetKind kind;
  int index;
  const char* prefix;
  const char* suffix;
  bool upper;
};

// Every place of every window that takes a language text, in the order they are put:
// by text number, and for one text in the order of the table. Windows that the program
// has not created (yet) are simply not found.
const std::vector<TLanguageTarget>& LanguageTargets();

// What the target shows for a text of the language.
QString TargetText(const TLanguageTarget& target, const QString& text);

// The main window's navigator: the QListWidget named "xpbNavigator" whose item i stands
// for page i. Each item keeps its hint in kNavigatorHintRole as the program builds it
// ("caption", CR LF, "description" once a language is on the window; the page header shows
// the part after the line break). Its tooltip shows the same hint with a plain line break,
// its accessible description the part after the line break.
inline constexpr char kNavigatorName[] = "xpbNavigator";
inline constexpr int kNavigatorHintRole = Qt::UserRole + 1;

// The objects named `name` inside the window, not looking into other windows inside it
// (dialogs owned by the main window) but into its pop-up menus.
QList<QObject*> FindTargets(QObject* window, const QString& name);

// The windows named `name`: the roots themselves and everything inside them.
QList<QWidget*> FindWindows(const QList<QWidget*>& roots, const QString& name);

// Puts the texts on every target found among the roots; text(i) is text number i of the
// language. Targets whose window or control does not exist are skipped.
void ApplyLanguageTexts(const QList<QWidget*>& roots, const std::function<QString(int)>& text);

// Sets the hint of navigator item `item` (the trimmed text).
void SetNavigatorHint(QListWidget* navigator, int item, const QString& hint);

// After the texts are on the navigator: each item's hint becomes its caption, CR LF and
// the hint it had, trimmed.
void JoinNavigatorHints(QListWidget* navigator);

// Access keys: one set for all items of a pop-up menu; for a menu bar one set for its
// menus and a fresh one for the items of each menu (submenus of those are left alone).
void AssignMenuAccessKeys(QMenu* menu);
void AssignMenuBarAccessKeys(QMenuBar* bar);

}  // namespace twinbane
