/*
 * Serves numbered texts and pictures from one resource folder. Texts are read from strings.tsv on
 * first use, parsed into a map from number to text and kept for the store's lifetime, and cut to
 * kMaxStringLength only when returned. Pictures are not kept: each call looks under pictures/ by
 * number or name, trying the extensions in a fixed order.
 */
#include "ui/platform/resource_store.h"

#include <QFile>
#include <QImageReader>

namespace ui::platform {
namespace {

// Pictures are small; anything larger than this is refused rather than
// decoded into an enormous bitmap.
constexpr int kMaxPictureSide = 8192;

QString unescape(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == QLatin1Char('\\') && i + 1 < text.size()) {
      const QChar next = text[i + 1];
      if (next == QLatin1Char('n')) { out += QLatin1Char('\n'); ++i; continue; }
      if (next == QLatin1Char('t')) { out += QLatin1Char('\t'); ++i; continue; }
      if (next == QLatin1Char('\\')) { out += QLatin1Char('\\'); ++i; continue; }
    }
    out += c;
  }
  return out;
}

}  // namespace

// Drops trailing slashes so paths can be joined with one "/": "/tmp/res/" becomes "/tmp/res",
// while a root of two characters or fewer such as ":/" keeps its slash.
ResourceStore::ResourceStore(QString root) : root_(std::move(root)) {
  while (root_.size() > 2 && root_.endsWith(QLatin1Char('/'))) root_.chop(1);
}

std::map<int, QString> ResourceStore::parseStrings(const QString& text) {
  std::map<int, QString> out;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (QString line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    // A tab at the start or no tab at all means no number, so the line is skipped; so is one whose
    // part before the tab is no integer.
    if (tab <= 0) continue;
    bool ok = false;
    const int number = line.left(tab).trimmed().toInt(&ok);
    if (!ok) continue;
    // A repeated number keeps the text of its last line.
    out[number] = unescape(QStringView(line).mid(tab + 1));
  }
  return out;
}

const std::map<int, QString>& ResourceStore::strings() const {
  if (!strings_) {
    QFile file(root_ + QStringLiteral("/strings.tsv"));
    // The map is created before the file is opened, so a missing or unreadable file leaves an
    // empty map that is not looked for again.
    strings_.emplace();
    if (file.open(QIODevice::ReadOnly)) *strings_ = parseStrings(QString::fromUtf8(file.readAll()));
  }
  return *strings_;
}

QString ResourceStore::string(int number) const {
  auto it = strings().find(number);
  return it == strings().end() ? QString() : it->second.left(kMaxStringLength);
}

bool ResourceStore::hasString(int number) const { return strings().count(number) != 0; }

QImage ResourceStore::loadImage(const QString& baseName) const {
  static const char* const kExtensions[] = {".png", ".bmp", ".jpg"};
  for (const char* ext : kExtensions) {
    const QString path = root_ + QStringLiteral("/pictures/") + baseName + QLatin1String(ext);
    // Only the first extension whose file exists is read; if that file cannot be decoded the
    // result is null, even when another extension exists.
    if (!QFile::exists(path)) continue;
    QImageReader reader(path);
    const QSize size = reader.size();
    // The size comes from the file's header, so an oversized picture is refused before it is
    // decoded.
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide) return {};
    return reader.read();  // a null image when the file cannot be read
  }
  return {};
}

QImage ResourceStore::image(int number) const { return loadImage(QString::number(number)); }

QPixmap ResourceStore::picture(int number) const { return QPixmap::fromImage(image(number)); }

QImage ResourceStore::namedImage(const QString& name) const {
  // Names are plain file names; anything that could leave the folder is refused.
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1String(".."))) return {};
  return loadImage(name);
}

QPixmap ResourceStore::namedPicture(const QString& name) const {
  return QPixmap::fromImage(namedImage(name));
}

}  // namespace ui::platform
