// The page preview of an open title (a JPEG preview or a PDF page through
// the page renderers, else an A4 outline) with its page-turn zones, the
// two-line information text above it, and the texts of the extras view.
#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QUrl>

#include "catalog/base/tools.h"
#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/mat_filter_settings.h"
#include "catalog/model/materialien.h"
#include "catalog/sys/paths.h"
#include "catalog/user/data_module.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/main/main_window.h"
#include "ui/platform/application.h"
#include "ui/platform/edit.h"
#include "ui/platform/html_text.h"
#include "ui/platform/image_view.h"
#include "ui/platform/panel.h"
#include "ui/platform/std_text.h"
#include "ui/renderers/jpg_renderer.h"
#include "ui/renderers/pdf_renderer.h"
#include "ui/res/program_resources.h"
#include "ui/res/resource_manager.h"

namespace ui {
namespace {

using platform::VirtualNode;

// The grey of the frame and the outline (red, green and blue 93).
constexpr uint32_t kPreviewGrey = 0x5D5D5D;
// The same grey as a QColor, for the painter that draws the empty A4 outline when no preview could
// be drawn.
const QColor kOutlineGrey(93, 93, 93);

// A folder as a path with one trailing "/".
QString folderPath(const std::string& stored) {
  // An empty stored path stays empty, so no bare "/" is produced. A path that already ends in "/"
  // is left as it is, so "a/b" and "a/b/" both give "a/b/".
  QString path = qs(catalog::sys::XMLPathToPath(stored));
  if (!path.isEmpty() && !path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path;
}

// The existing file of a folder and name (names are matched without regard
// to case); empty when there is none.
QString existingFile(const QString& folder, const std::string& name) {
  // An empty name gives an empty result without touching the file system. The folder is joined to
  // the name by plain concatenation, so it must already end in "/", as folderPath guarantees.
  if (name.empty()) return {};
  const std::string path = folder.toStdString() + catalog::sys::XMLPathToPath(name);
  // The caseless lookup may find nothing. Even when it finds a path, that path must also exist as
  // a file before it is returned.
  const std::optional<std::string> resolved = catalog::sys::resolveCaseless(path);
  if (!resolved || !catalog::sys::fileExists(*resolved)) return {};
  return qs(*resolved);
}

// std::nearbyint follows the current rounding mode. Under the default round-to-nearest mode,
// halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double v) { return int(std::nearbyint(v)); }

// A chapter node's page text: "12", "12 / 13" or "12 bis 20".
QString pageText(const catalog::TTreeNodeData& d) {
  // Examples: min 12 and max 12 give "12"; 12 and 13 give "12 / 13"; 12 and 20 give "12 bis 20".
  if (d.pageRangeMin == d.pageRangeMax) return QString::number(d.pageRangeMin);
  if (d.pageRangeMax == d.pageRangeMin + 1)
    return QString::number(d.pageRangeMin) + QStringLiteral(" / ") + QString::number(d.pageRangeMax);
  return QString::number(d.pageRangeMin) + QStringLiteral(" bis ") + QString::number(d.pageRangeMax);
}

}  // namespace

// ---- Finding the preview --------------------------------------------------------------

QChar TfrmMain::previewFileType(const QString& extension) {
  // The extension is lowered first, so ".JPG" and ".jpg" both give 'J'. Any other extension, such
  // as ".jpeg", gives '?', and so does an empty one.
  const QString e = extension.toLower();
  if (e == QLatin1String(".jpg")) return QLatin1Char('J');
  if (e == QLatin1String(".pdf")) return QLatin1Char('P');
  return QLatin1Char('?');
}

// The result is reset first, so every early false leaves an empty TPreviewFile. Without a selected
// title's details or a selected page, nothing is searched and the folder stays empty.
bool TfrmMain::getPreviewFile(TPreviewFile& file) const {
  file = {};
  if (!lehrwerkDetailsSelected || !seiteSelected) return false;
  const catalog::TPageInfo& page = *seiteSelected;
  const catalog::TPageList& pages = lehrwerkDetailsSelected->pageInfos();
  // Each call overwrites the folder. After a failed main lookup followed by a fallback lookup, the
  // folder therefore names the fallback folder. The hi-res file is searched only once the lo-res
  // file has been found.
  const auto lookIn = [&](const QString& folder) {
    file.folder = folder;
    file.loResPath = existingFile(folder, page.fileNameLoRes());
    file.loResExists = !file.loResPath.isEmpty();
    if (file.loResExists) {
      file.hiResPath = existingFile(folder, page.fileNameHiRes());
      file.hiResExists = !file.hiResPath.isEmpty();
    }
    return file.loResExists;
  };
  // The type comes from the lo-res name's extension and is set before any lookup, so it is filled
  // in even when no file is found. A name without a dot gives '?'.
  if (!page.fileNameLoRes().empty()) {
    const QString name = qs(page.fileNameLoRes());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    file.type = previewFileType(dot < 0 ? QString() : name.mid(dot));
  }
  // The main preview folder is the data base path joined with the page list's preview path.
  if (lookIn(folderPath(lehrwerkDetailsSelected->dataBasePath() + pages.previewPath()))) return true;
  // The fallback folder is tried only when a lo-res name exists and a fallback is configured. Its
  // result is final.
  if (!page.fileNameLoRes().empty() && !lehrwerkDetailsSelected->pagePreviewFallback().empty())
    return lookIn(folderPath(lehrwerkDetailsSelected->pagePreviewFallback()));
  // With no lo-res name, the reported folder is the main preview folder. The page properties
  // dialog then checks whether that folder exists.
  if (page.fileNameLoRes().empty()) file.folder = folderPath(lehrwerkDetailsSelected->dataBasePath() + pages.previewPath());
  return false;
}

// Fits an A4 outline (210 wide to 297 high) into the area. Example: 300 by 298 gives h 297 and w
// 209; that width fits, so the rect is (45, 0, 209, 297). With a width of 100, the full-height
// outline does not fit. The height then becomes round(141.43), which is 141, centred at y (298 -
// 141) / 2, which is 78.
QRect TfrmMain::previewOutlineRect(int width, int height) {
  const int h = height - 1;
  const int w = roundHalfEven(h * 210.0 / 297.0) - 1;
  if (width < w) {
    const int outlineHeight = roundHalfEven(width * 297.0 / 210.0);
    return QRect(0, (height - outlineHeight) / 2, width, outlineHeight);
  }
  return QRect((width - w) / 2, 0, w, h);
}

// ---- Drawing the preview ------------------------------------------------------------------

void TfrmMain::showPagePreview() {
  // On this early return the page-turn zones keep their previous values, because they are cleared
  // only below.
  if (!lwPagesVisible || formLayout == TFormLayout::flTitleSelect) return;
  // The zones are set again only from a freshly drawn JPEG preview. After a PDF page, another file
  // type or the outline, they stay null, and clicks on the image turn no page.
  imgRangePrevBtn = QRect();
  imgRangeNextBtn = QRect();
  // Only the Grundschule layout takes the right panel's colour, and only when that panel is a
  // platform::Panel. Every other case fills with white.
  const bool grundschule =
      lehrwerkDetailsSelected && lehrwerkDetailsSelected->layout() == catalog::TLehrwerkLayout::llOderlinGrundschule;
  QColor fill = Qt::white;
  if (grundschule) {
    if (auto* panel = qobject_cast<platform::Panel*>(rightPanel())) fill = panel->color();
  }
  // A dimension of 0 is drawn at 10 and the widget is resized to match. A size from 1 to 9 is also
  // drawn at 10, but the widget keeps its size.
  const int width = std::max(imagePage->width(), 10);
  const int height = std::max(imagePage->height(), 10);
  if (imagePage->width() == 0 || imagePage->height() == 0) imagePage->resize(width, height);

  TPreviewFile file;
  bool found = false;
  // The kiosk action follows the existence of the hi-res file. Without selected details, the
  // action is left as it is.
  if (lehrwerkDetailsSelected) {
    found = getPreviewFile(file);
    if (file.hiResExists) enableKioskAction();
    else disableKioskAction();
  }

  QImage picture;
  bool drawn = false;
  // The page-turn button images are handed to the renderer only while their actions are enabled. A
  // button is therefore drawn only where that turn is possible.
  if (found && file.type == QLatin1Char('J')) {
    try {
      TJPGRenderer renderer(file.loResPath, TResamplerType::rtMedium);
      renderer.setDestWidth(width);
      renderer.setDestHeight(height);
      renderer.setBorderColor(kPreviewGrey);
      renderer.setBgColor(fill.rgba());
      if (atnLWPrevPage->isEnabled()) renderer.setBtnPrevPage(imgPageNaviPrev);
      if (atnLWNextPage->isEnabled()) renderer.setBtnNextPage(imgPageNaviNext);
      picture = renderer.resizedBitmap32();
      drawn = !picture.isNull();
      if (drawn) {
        // A hot range is taken only when its left edge is at least -99 and its width is positive.
        // Otherwise that zone stays null.
        if (renderer.hotRangePrev().left() >= -99 && renderer.hotRangePrev().width() > 0)
          imgRangePrevBtn = renderer.hotRangePrev();
        if (renderer.hotRangeNext().left() >= -99 && renderer.hotRangeNext().width() > 0)
          imgRangeNextBtn = renderer.hotRangeNext();
      }
    } catch (const EJPEGError& e) {
      // Only EJPEGError is caught here. After it, drawn stays false, so the A4 outline is shown
      // instead.
      catalog::dModule->logger().AddHint(std::string("preview not readable: ") + e.what());
    }
  } else if (found && file.type == QLatin1Char('P')) {
    // A wait cursor shows while the PDF page renders. The restore comes after the try block, so it
    // also runs after a caught std::exception.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
      TPDFRenderer renderer;
      renderer.loadFromFile(file.loResPath);
      renderer.setDestWidth(width);
      renderer.setDestHeight(height);
      renderer.setBorderColor(kPreviewGrey);
      renderer.setBgColor(fill.rgba());
      picture = renderer.bitmap();
      drawn = !picture.isNull();
    } catch (const std::exception& e) {
      catalog::dModule->logger().AddHint(std::string("page not rendered: ") + e.what());
    }
    QApplication::restoreOverrideCursor();
  } else if (found) {
    // A preview of another kind is not drawn.
    picture = QImage(width, height, QImage::Format_ARGB32);
    // A found file of an unknown type gets a blank fill with drawn set to true. So neither the
    // outline nor the page properties popup appears for it.
    picture.fill(fill);
    drawn = true;
  }

  if (!drawn) {
    // No preview (or one that cannot be read): the empty A4 outline.
    picture = QImage(width, height, QImage::Format_ARGB32);
    picture.fill(fill);
    QPainter painter(&picture);
    // The rect is shrunk by one pixel on the right and bottom so that the one-pixel pen stays
    // inside the outline. The text box starts 10 px in from the left and 20 px down, and its width
    // never goes below 0.
    const QRect outline = previewOutlineRect(width, height);
    painter.setPen(kOutlineGrey);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outline.adjusted(0, 0, -1, -1));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    painter.setFont(font);
    painter.drawText(QRect(outline.left() + 10, outline.top() + 20, std::max(0, outline.width() - 20), 40),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("Seitenvorschau nicht verfügbar"));
    painter.end();
    // Only the outline case enables the page properties menu and action. They show which folder
    // was searched, and atnViewPagePropertiesExecute turns them off again.
    imagePage->setProperty("hasPopup", true);
    pmPageImageProperties->setVisible(true);
    atnViewPageProperties->setEnabled(true);
  }
  imagePage->setPicture(QPixmap::fromImage(picture));
}

// Every condition must hold: the Grundschule form layout, a kiosk handler set, a selected page
// with a hi-res name, and both the contents and the pages pane visible.
bool TfrmMain::kioskAvailable() const {
  // Only when a view is attached.
  return formLayout == TFormLayout::flOderlinGrundschule && onShowKiosk != nullptr && lehrwerkDetailsSelected &&
         seiteSelected && !seiteSelected->fileNameHiRes().empty() && lwInhaltVisible && lwPagesVisible;
}

// Enabling still depends on kioskAvailable, whereas disabling is unconditional.
void TfrmMain::enableKioskAction() { atnLWShowKiosk->setEnabled(kioskAvailable()); }

void TfrmMain::disableKioskAction() { atnLWShowKiosk->setEnabled(false); }

void TfrmMain::imagePageMouseMove(QMouseEvent& event) {
  // Only the x coordinate is tested. A zone with left edge 10 and width 30 counts x from 11 to 39;
  // both edges are excluded.
  const int x = int(event.position().x());
  const auto inside = [x](const QRect& zone) {
    return !zone.isNull() && zone.left() >= -99 && x > zone.left() && x < zone.left() + zone.width();
  };
  if (inside(imgRangeNextBtn) || inside(imgRangePrevBtn)) {
    imagePage->setCursor(Qt::PointingHandCursor);
    // When both zones contain x, the next-page hint wins. The tooltip is shown again only when the
    // hint changes, so moving inside one zone does not flash it.
    const QString hint = inside(imgRangeNextBtn) ? atnLWNextPage->hint() : atnLWPrevPage->hint();
    if (imagePage->toolTip() != hint) {
      imagePage->setToolTip(hint);
      QToolTip::showText(event.globalPosition().toPoint(), hint, imagePage);
    }
  } else {
    imagePage->setToolTip(QString());
    imagePage->setCursor(Qt::ArrowCursor);
  }
}

void TfrmMain::imagePageMouseUp(QMouseEvent& event) {
  // Only a release of the left button turns a page.
  if (event.button() != Qt::LeftButton) return;
  const int x = int(event.position().x());
  const auto inside = [x](const QRect& zone) {
    // Unlike the mouse-move test, this one has no -99 check. It also tries the previous-page zone
    // first, whereas the hint picks the next-page zone first.
    return !zone.isNull() && x > zone.left() && x < zone.left() + zone.width();
  };
  if (inside(imgRangePrevBtn)) atnLWPrevPage->execute();
  else if (inside(imgRangeNextBtn)) atnLWNextPage->execute();
}

void TfrmMain::atnViewPagePropertiesExecute() {
  TPreviewFile file;
  // The boolean result is not used. Only the folder matters here, and getPreviewFile fills it in
  // whether or not a file was found.
  getPreviewFile(file);
  TfrmMessageDlgLinux box(this);
  box.init(QStringLiteral("Seite"));
  // The folder is HTML-escaped because the dialog lines are shown as rich text.
  const QString folder = file.folder.toHtmlEscaped();
  if (catalog::sys::directoryExists(file.folder.toStdString())) {
    box.addLine(QStringLiteral("Pfad:"), true);
    box.addLine(folder, true);
  } else {
    box.addLine(QStringLiteral("<font color=\"#ff0000\">") + folder + QStringLiteral("<br/>"), false);
    box.addLine(QStringLiteral("<br/><b>dieses Verzeichnis existiert nicht!</b></font>"), false);
  }
  box.showModal();
  // After the dialog closes, the action and menu entry stay off until the next outline drawing
  // turns them on. The image keeps its popup flag while the kiosk action is enabled.
  atnViewPageProperties->setEnabled(false);
  pmPageImageProperties->setVisible(false);
  if (!atnLWShowKiosk->isEnabled()) imagePage->setProperty("hasPopup", false);
}

// ---- The information text ----------------------------------------------------------------

QString TfrmMain::searchInfoWord() const { return foundObjects ? foundObjectsWord_ : QString(); }

QString TfrmMain::listInfoHeading() const {
  // Precondition: materialienSelected is not null. For any list other than search results,
  // lehrwerkSelected must not be null either, because both are dereferenced without a check.
  const catalog::TMaterialien& list = *materialienSelected;
  if (list.typ() == catalog::TMatListType::mltSuchErgebnisse)
    return QStringLiteral("Fundstellen zum Begriff \"<b>") + searchInfoWord().toHtmlEscaped() + QStringLiteral("</b>\"");
  QString heading = QStringLiteral("<b>") + qs(list.tabCaption()) + QStringLiteral(" zu ") +
                    qs(lehrwerkSelected->titel()) + QStringLiteral("</b> (") + qs(lehrwerkSelected->bestellnummer()) +
                    QStringLiteral(")");
  // A chapter is added only for a chapter-filtered list with a selected node. Its pipe list is
  // turned into text and then into the tree's display caption.
  if (list.filterSettings().filterMode() == catalog::TMatFilterMode::fmKapitel && nodeDataSelected)
    heading += QStringLiteral(", Kapitel \"") + tree_painter::displayCaption(catalog::PipeListToText(nodeDataSelected->caption)) +
               QStringLiteral("\"");
  return heading;
}

// Builds the two rich-text lines above the pages or the materials. Both lines stay empty unless a
// title and its details are selected.
void TfrmMain::updateLWInfoText() {
  QString first, second;
  if (lehrwerkSelected && lehrwerkDetailsSelected) {
    const QString title = qs(lehrwerkSelected->titel());
    const QString order = qs(lehrwerkSelected->bestellnummer());
    if (lwPagesVisible) {
      const catalog::TPageList& pages = lehrwerkDetailsSelected->pageInfos();
      // The cover page (U1) shows the title, the order number and, when the states' status value
      // is above 1, the states. More than two states are summed up as "mehrere Bundesländer". The
      // subtitle forms the second line.
      if (seiteSelected && seiteSelected == pages.U1()) {
        first = QStringLiteral("<b>") + title + QStringLiteral("</b> (") + order + QStringLiteral(")");
        const catalog::TBundeslaender& states = lehrwerkSelected->bundeslaender();
        if (static_cast<int>(states.status()) > 1) {
          first += QLatin1Char(' ');
          first += states.count() > 2 ? QStringLiteral("mehrere Bundesländer") : qs(states.langListe());
        }
        first += QStringLiteral("<br/>");
        second = qs(lehrwerkDetailsSelected->untertitel());
      } else {
        switch (filterSettingsSelected->filterMode()) {
          case catalog::TMatFilterMode::fmNone:
            first = QStringLiteral("<b>Filtermode:</b> none");
            break;
          case catalog::TMatFilterMode::fmKapitel:
            if (nodeDataSelected) {
              first = QStringLiteral("<b>") + tree_painter::displayCaption(catalog::PipeListToText(nodeDataSelected->caption)) +
                      QStringLiteral("</b><br/>");
              second = QStringLiteral("Seite: ") + pageText(*nodeDataSelected);
            } else {
              // A page is named only when its first number lies within the book's min and max
              // page. Otherwise, or with no page selected, the title and "(Vorsatz/Inhalt)" are
              // shown.
              if (seiteSelected && seiteSelected->min() >= lehrwerkDetailsSelected->minPage() &&
                  seiteSelected->min() <= lehrwerkDetailsSelected->maxPage())
                first = QStringLiteral("<b>Seiten:</b> ") + QString::number(seiteSelected->min()) +
                        QStringLiteral("/") + QString::number(seiteSelected->max());
              if (first.isEmpty()) {
                first = QStringLiteral("<b>") + title + QStringLiteral("</b> (") + order + QStringLiteral(")<br/>");
                second = QStringLiteral("(Vorsatz/Inhalt)<br/>");
              }
            }
            break;
          case catalog::TMatFilterMode::fmSeite:
            first = seiteSelected ? QStringLiteral("<b>Seiten:</b> ") + QString::number(seiteSelected->min()) +
                                        QStringLiteral("/") + QString::number(seiteSelected->max())
                                  : QStringLiteral("Keine Seiten-Informationen verfügbar.");
            break;
        }
      }
    } else if (materialienSelected) {
      first = listInfoHeading() + QStringLiteral("<br/>");
      const catalog::TMatFilterMode mode = materialienSelected->filterSettings().filterMode();
      if (materialienSelected->typ() == catalog::TMatListType::mltSuchErgebnisse) {
        const QString total = QString::number(materialienSelected->totalCount());
        // With a focused contents node, the total hits are followed by the count left after the
        // chapter or topic filter.
        if (vdtInhalt->focusedNode()) {
          second = total + QStringLiteral(" Treffer insgesamt. Davon ") +
                   (mode == catalog::TMatFilterMode::fmKapitel ? QStringLiteral("im ausgewählten Kapitel: ")
                                                               : QStringLiteral("zum gewählten Thema/Unterkapitel: ")) +
                   QString::number(materialienSelected->count()) + QStringLiteral("<br/>");
        } else {
          second = total + QStringLiteral(" Treffer<br/>");
        }
      } else if (materialienSelected->count() == 0) {
        // For an empty list the message is appended to the empty second line, so the second line
        // begins with a space.
        if (mode == catalog::TMatFilterMode::fmKapitel && nodeDataSelected)
          second += QStringLiteral(" <b>– Für dieses Kapitel sind keine Materialien verfügbar!</b>");
        else if (mode == catalog::TMatFilterMode::fmSeite)
          second += QStringLiteral(" <b>– Für diese Seiten sind keine Materialien verfügbar!</b>");
      }
      // This applies only in the list view. In the page view, the second line can stay empty, for
      // example with no filter or a page filter.
      if (second.isEmpty()) second = QStringLiteral("<br/>");
    }
  }
  htStaticLWInfoText->setLines({first, second});
}

void TfrmMain::setInfoSubLine(const QString& line) {
  // The list is padded to two lines, so that only the second line is replaced and the first is
  // kept.
  QStringList lines = htStaticLWInfoText->lines();
  while (lines.size() < 2) lines << QString();
  lines[1] = line;
  htStaticLWInfoText->setLines(lines);
}

// ---- The extras texts ------------------------------------------------------------------------

void TfrmMain::placeZusatzTexts() {
  QWidget* parent = htStaticNPInfoText->parentWidget();
  if (!parent) return;
  const QRect panel = smPanelZusatz->geometry();
  // Example: a panel with bottom 99 and a parent 400 high give top 110 and height 270. The text is
  // 11 px narrower than the panel, and both sizes are at least 10.
  const int top = panel.bottom() + 1 + 10;
  htStaticNPInfoText->setGeometry(panel.left(), top, std::max(10, panel.width() - 11),
                                  std::max(10, parent->height() - top - 20));
}

void TfrmMain::showZusatzInfo(VirtualNode* node) {
  // Both texts and the scroll offset are cleared first, so a null node leaves the extras texts
  // empty.
  htStaticZusatzInfo->clear();
  htStaticNPInfoText->clear();
  htStaticNPInfoText->setScrollOffset(0);
  if (!node) return;
  const catalog::TZTreeNodeData& d = *ExtrasTree::data(node);
  QStringList heading;
  // A stop node shows its info line, or its caption when the info line is empty, in bold.
  if (d.isStoppNode) {
    heading << QStringLiteral("<b>") + qs(d.infoLine.empty() ? d.caption : d.infoLine) + QStringLiteral("</b><br/>");
    QStringList description;
    if (d.description.empty()) {
      description << QStringLiteral("Für dieses Programm liegt keine Kurz-Info vor.");
    } else {
      // The split is on the two characters backslash and "n", not on a newline. Every part but the
      // last gets a line break, so "a\nb" becomes "a<br />" and "b".
      const QStringList parts = qs(d.description).split(QStringLiteral("\\n"));
      for (qsizetype i = 0; i < parts.size(); ++i)
        description << parts[i] + (i + 1 < parts.size() ? QStringLiteral("<br />") : QString());
    }
    htStaticNPInfoText->setLines(description);
    for (int c = 0; c < node->childCount(); ++c) {
      const catalog::TZTreeNodeData& child = *ExtrasTree::data(node->child(c));
      // Each child marked as a link becomes an anchor whose href is "listIndex.itemIndex".
      // zusatzAnchorClick and zusatzAnchorRightClick parse that href.
      if (!child.showAsLink) continue;
      heading << QStringLiteral("<a href=\"") + QString::number(child.listIndex) + QLatin1Char('.') +
                     QString::number(child.itemIndex) + QStringLiteral("\">") +
                     qs(child.infoLine.empty() ? child.caption : child.infoLine) + QStringLiteral("</a><br/>");
    }
  } else {
    // A node that is not a stop node shows only the text built from resource strings 1600 and
    // 1603.
    heading << formatResource(TResourceManager::GetString(1600), TResourceManager::GetString(1603));
  }
  htStaticZusatzInfo->setLines(heading);

  const int defaultHeight = catalog::dModule->programConfiguration().progInfoTextDefaultHeight();
  const double scale = platform::Application::logicalDpiY() / 96.0;
  // The panel grows by 20 px per heading line, scaled by the DPI against 96, plus 20. Example: 3
  // lines at 144 DPI give 3 × 20 × 1.5 + 20, which is 110. The configured default height is the
  // minimum.
  const int wanted = int(std::lround(htStaticZusatzInfo->lineCount() * (3 + 17) * scale)) + 20;
  smPanelZusatz->resize(smPanelZusatz->width(), std::max(wanted, defaultHeight));
  // The panel's height has changed, so the description text is placed again below it.
  placeZusatzTexts();
}

void TfrmMain::zusatzAnchorClick(const QString& href) {
  // The href must be "L.I", with a one-character list number and a dot. The list number may only
  // be '0' or '1'. Example: "1.17" gives list 1 and item 17, while "2.5" and "1.x" are ignored.
  if (href.size() < 3 || href[1] != QLatin1Char('.') || !lehrwerkDetailsSelected) return;
  const int list = href[0] == QLatin1Char('0') ? 0 : href[0] == QLatin1Char('1') ? 1 : -1;
  bool ok = false;
  const int item = href.mid(2).toInt(&ok);
  if (list < 0 || !ok) return;
  if (!lehrwerkDetailsSelected->getZMList(list)) return;
  const catalog::TZusatzItem* entry = lehrwerkDetailsSelected->getZusatzItem(list, item);
  if (!entry) return;
  // A web address opens in the browser. Any other file name goes to openExtraFile.
  if (catalog::IsURL(entry->fileName())) {
    openWebAddress(qs(entry->fileName()), QStringLiteral("htStaticAnchorClick"));
    return;
  }
  openExtraFile(*entry);
}

void TfrmMain::zusatzAnchorRightClick(const QString& href) {
  // The action is disabled and its tag set to -1 before the href is checked. A rejected href
  // therefore leaves the properties action inert.
  atnZusatzInfoEigenschaften->setEnabled(false);
  atnZusatzInfoEigenschaften->setTag(-1);
  if (href.size() < 3 || href[1] != QLatin1Char('.')) return;
  const int list = href[0] == QLatin1Char('0') ? 0 : href[0] == QLatin1Char('1') ? 1 : -1;
  bool ok = false;
  const int item = href.mid(2).toInt(&ok);
  if (list < 0 || !ok || item < 0 || item >= 10000) return;
  // The tag packs list and item as list × 10000 + item. The item is kept below 10000 so that
  // division and remainder recover both. Example: "1.17" gives 10017, which decodes to 1 and 17.
  atnZusatzInfoEigenschaften->setTag(list * 10000 + item);
  atnZusatzInfoEigenschaften->setEnabled(true);
  pmZusatzInfo->popup(QCursor::pos());
}

void TfrmMain::atnZusatzInfoEigenschaftenExecute(int tag) {
  if (tag < 0 || !lehrwerkDetailsSelected) return;
  // A negative tag, as left by a rejected right-click, is ignored above.
  const catalog::TZusatzItem* entry = lehrwerkDetailsSelected->getZusatzItem(tag / 10000, tag % 10000);
  if (!entry) return;
  // What the link opens: the file, or the web address, and where it lies.
  TfrmMessageDlgLinux box(this);
  box.init(QStringLiteral("Eigenschaften"));
  if (catalog::IsURL(entry->fileName())) {
    box.addLine(QStringLiteral("Adresse: ") + qs(entry->fileName()).toHtmlEscaped(), true);
  } else {
    // Both paths are converted from their stored form and HTML-escaped for the rich-text dialog.
    box.addLine(QStringLiteral("Datei: ") + qs(catalog::sys::XMLPathToPath(entry->fileName())).toHtmlEscaped(), true);
    box.addLine(QStringLiteral("Verzeichnis: ") + qs(catalog::sys::XMLPathToPath(entry->pathName())).toHtmlEscaped(),
                true);
  }
  box.showModal();
}

}  // namespace ui
