/*
 * Builds the modal window that shows the program's picture, name, version, licence and links. The
 * constructor makes the widgets, arranges them in nested layouts and ends with ApplyTexts, which
 * fills the licence line. That line is the only text taken from the string table, so ApplyTexts
 * can be called again after a language change without rebuilding the window.
 */
#include "app/ui/about_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/status_bar.h"
#include "i18n/string_table.h"
#include "i18n/text_ids.h"
#include "platform/dirs.h"
#include "settings/update_check.h"

namespace twinbane {

namespace {

constexpr char kLicenceName[] = "GPL-3.0-or-later";
constexpr int kPictureSide = 64;

// The text can be selected with the mouse, so that a user can copy it, for example the version
// line into a message.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// A link the desktop opens (browser or mail program); the text shows the address.
QLabel* NewLink(QWidget* parent, const char* name, const QString& address, const QString& shown,
                const QString& accessible) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::RichText);
  // The label is rich text, so both parts are escaped to keep their characters from being read as
  // markup. The two-argument arg fills both places in one pass; with chained calls, a "%2" inside
  // the address would be replaced too.
  label->setText(
      QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), shown.toHtmlEscaped()));
  label->setTextInteractionFlags(Qt::TextBrowserInteraction);
  label->setOpenExternalLinks(true);
  // The label's own text is markup, so a screen reader gets a short plain name instead.
  label->setAccessibleName(accessible);
  label->setToolTip(address);
  return label;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About Twinbane"));
  setModal(true);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  imgProgram = new QLabel(this);
  imgProgram->setObjectName(QStringLiteral("imgProgram"));
  imgProgram->setAccessibleName(QStringLiteral("Twinbane"));
  QIcon icon = QApplication::windowIcon();
  // An icon can be non-null and still offer no size to draw. In either case the desktop theme is
  // asked next, and the file beside the program serves when the theme has no such icon.
  if (icon.isNull() || icon.availableSizes().isEmpty()) {
    icon = QIcon::fromTheme(QStringLiteral("twinbane"),
                            QIcon(ProgramDir() + QStringLiteral("/twinbane.svg")));
  }
  const int side = ScaledPixels(this, kPictureSide);
  imgProgram->setPixmap(icon.pixmap(QSize(side, side)));
  // The icon may yield a smaller pixmap than asked for; the fixed size keeps the text column in
  // the same place.
  imgProgram->setFixedSize(side, side);

  lblProgramName = NewLabel(this, "lblProgramName", QStringLiteral("Twinbane"));
  QFont name_font = lblProgramName->font();
  name_font.setBold(true);
  name_font.setPointSizeF(name_font.pointSizeF() * 1.6);
  lblProgramName->setFont(name_font);
  lblVersion = NewLabel(this, "lblVersion", VersionText(true, true));
  // Left empty here; ApplyTexts fills it at the end of the constructor, once the label exists.
  lblLicence = NewLabel(this, "lblLicence", QString());
  lblLicence->setWordWrap(true);
  lblAllRightsReserved =
      NewLabel(this, "lblAllRightsReserved", QStringLiteral("All rights reserved."));
  const QString site = ProductWebSite();
  lblHomePage = NewLink(this, "lblHomePage", site, site, QStringLiteral("Home page"));
  const QString mail = ContactMail();
  lblMail =
      NewLink(this, "lblMail", QStringLiteral("mailto:") + mail, mail, QStringLiteral("Mail"));

  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

  auto* texts = new QVBoxLayout;
  texts->addWidget(lblProgramName);
  texts->addWidget(lblVersion);
  texts->addSpacing(ScaledPixels(this, 8));
  texts->addWidget(lblLicence);
  texts->addWidget(lblAllRightsReserved);
  texts->addSpacing(ScaledPixels(this, 8));
  texts->addWidget(lblHomePage);
  texts->addWidget(lblMail);

  auto* top = new QHBoxLayout;
  top->addWidget(imgProgram, 0, Qt::AlignTop);
  top->addSpacing(ScaledPixels(this, 12));
  top->addLayout(texts, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOk);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addSpacing(ScaledPixels(this, 8));
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The licence label wraps its text, so it needs a width to wrap at; the window is sized by its
  // layout and can't be widened by the user.
  lblLicence->setMinimumWidth(ScaledPixels(this, 360));

  ApplyTexts();
}

void TfrmAbout::ApplyTexts() {
  QString licence = Text(tid::kAboutLicence);
  // Without a language the window keeps the built-in English line.
  if (licence == kNotFound || licence.isEmpty()) {
    licence = QStringLiteral(
        "Free software under the GNU General Public License, version 3 or "
        "later (%s).");
  }
  // The language's line and the built-in one take the same path: the licence name is the one
  // argument for the "%s" in the text.
  lblLicence->setText(FormatText(licence, {QString::fromLatin1(kLicenceName)}));
}

}  // namespace twinbane
