// The properties dialogs: of a title (from the title list), of an open
// title's loaded details, of a material and of a materials list. Each shows
// where the files lie, whether the folders exist, sizes and dates, and keeps
// diagnostic pages hidden until Ctrl+U.
//
// A folder line shows the path shortened to a width (the full path as hint)
// with a box ticked when the folder exists; its context menu opens the
// folder in the file manager or copies the path.
#pragma once

#include <functional>
#include <vector>

#include <QImage>
#include <QString>

#include "ui/platform/form.h"

class QCheckBox;
class QLabel;
class QTabWidget;
class QPushButton;
class QTextBrowser;

namespace catalog {
class TFR2Projekt;
class TLehrwerk;
class TLehrwerkDetails;
class TMatItem;
class TMaterialien;
}  // namespace catalog

namespace ui {

// "YYYY-MM-DD HH:MM:SS" of a file's local modification time; empty when the
// file does not exist.
QString fileDateText(const QString& path);

// A folder line: caption, shortened path and the existence box.
class TFolderLine : public QWidget {
  Q_OBJECT

 public:
  TFolderLine(QWidget* parent, const QString& caption, int pathWidth, int captionWidth = 130);
  // Shows a path (a folder, without decoding); ticked when it exists.
  void setPath(const QString& path);
  void setText(const QString& text);  // a text in place of a path
  QString path() const { return path_; }
  bool exists() const;

  QLabel* caption = nullptr;
  QLabel* label = nullptr;
  QCheckBox* tick = nullptr;
  bool canOpen = true;

  // Opens folders; tests replace it.
  static std::function<void(const QString& folder)> opener;

 private:
  void popup(const QPoint& pos);
  QString path_;
  int pathWidth_;
};

// What the four dialogs share: the pages, Ctrl+U and "&Schließen".
class TfrmPropertiesBase : public platform::Form {
  Q_OBJECT

 public:
  QTabWidget* pages = nullptr;
  QWidget* pageProperties = nullptr;  // "  Eigenschaften  "
  QPushButton* btnClose = nullptr;
  // The hidden diagnostic pages, shown and hidden by Ctrl+U.
  void setDetailsVisible(bool visible);
  bool detailsVisible() const { return detailsVisible_; }

 protected:
  TfrmPropertiesBase(QWidget* owner, const QString& caption, QSize size);
  // Adds a page that only Ctrl+U shows.
  QWidget* addHiddenPage(const QString& caption);
  QLabel* addRow(QWidget* page, const QString& caption, int y, int captionWidth = 140);
  // Hides a row made by addRow, caption and value.
  static void hideRow(QLabel* value);

 private:
  std::vector<std::pair<QWidget*, QString>> hidden_;
  bool detailsVisible_ = false;
};

class TfrmDlgProjectProperties : public TfrmPropertiesBase {
  Q_OBJECT

 public:
  TfrmDlgProjectProperties(QWidget* owner, catalog::TLehrwerk& lehrwerk, catalog::TFR2Projekt* projekt);

  QLabel* lblTitel = nullptr;
  QLabel* lblISBN = nullptr;
  QLabel* lblStatus = nullptr;
  QLabel* lblDetails = nullptr;
  TFolderLine* lineDataFolder = nullptr;
  QLabel* lblThumbRGB = nullptr;
  QLabel* lblThumbSW = nullptr;
  TFolderLine* lineThumbFolder = nullptr;
  QLabel* imgThumb = nullptr;
  QLabel* lblProjTitel = nullptr;
  QLabel* lblProjISBN = nullptr;
  QLabel* lblEdition = nullptr;
  QLabel* lblDate = nullptr;
  TFolderLine* lineSource = nullptr;
  TFolderLine* lineProjThumbs = nullptr;
  QTextBrowser* memoMessages = nullptr;
};

class TfrmDlgLehrwerkProperties : public TfrmPropertiesBase {
  Q_OBJECT

 public:
  TfrmDlgLehrwerkProperties(QWidget* owner, const QString& lwTitel, const catalog::TLehrwerkDetails& lwDetails);
  // The HTML report of what was loaded, one line per entry.
  static QStringList report(const catalog::TLehrwerkDetails& details);

  QLabel* lblTitel = nullptr;
  QLabel* lblTabs = nullptr;
  TFolderLine* lineFolder = nullptr;
  QTextBrowser* htReport = nullptr;
  QTextBrowser* memoDetails = nullptr;
};

class TfrmDlgMatProperties : public TfrmPropertiesBase {
  Q_OBJECT

 public:
  // installFolder and thumbFolder as paths; sourceTab non-empty for a hit.
  TfrmDlgMatProperties(QWidget* owner, catalog::TMatItem& item, const QString& installFolder,
                       const QString& thumbFolder, bool isFoundObject, const QString& sourceTab, QSize gridThumb);
  // The picture for the grid when one was asked for (null otherwise).
  const QImage& gridPicture() const { return gridPicture_; }
  bool isDefaultThumb = true;

  QLabel* lblTitel = nullptr;
  QLabel* lblName = nullptr;
  QLabel* lblSize = nullptr;
  QLabel* lblDate = nullptr;
  TFolderLine* lineInstFolder = nullptr;
  QLabel* lblThumbnail = nullptr;
  TFolderLine* lineThumbFolder = nullptr;
  QLabel* lblSourceTab = nullptr;
  QLabel* lblBookmark = nullptr;
  QLabel* imgThumb = nullptr;
  QTextBrowser* htKeyWords = nullptr;
  QLabel* lblPages = nullptr;
  QLabel* lblChapters = nullptr;
  QLabel* lblRendered = nullptr;
  QLabel* lblDebug = nullptr;

 private:
  QImage gridPicture_;
};

class TfrmDlgMatListProperties : public TfrmPropertiesBase {
  Q_OBJECT

 public:
  // renderTotal and renderSkipped: -1 when not counted.
  TfrmDlgMatListProperties(QWidget* owner, catalog::TMaterialien* list, int renderTotal, int renderSkipped,
                           bool virtStoreRivo, bool virtStoreQd);
  // "Materialien-Eigenschaften für "…"" with a caption over 40 characters cut.
  static QString captionFor(const QString& tabCaption);

  QLabel* lblName = nullptr;
  QLabel* lblCount = nullptr;
  QLabel* lblFiltered = nullptr;
  TFolderLine* lineInstFolder = nullptr;
  TFolderLine* lineDefaultFolder = nullptr;
  TFolderLine* lineThumbFolder = nullptr;
  QLabel* lblDate = nullptr;
  QLabel* lblXml = nullptr;
  QLabel* lblGuid = nullptr;
  QLabel* lblRendering = nullptr;
  QLabel* lblVirtualStore = nullptr;
};

}  // namespace ui
