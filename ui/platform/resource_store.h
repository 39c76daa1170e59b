// The program's numbered texts and pictures, read from a resource folder
// (a Qt resource path such as ":/quendral" or a folder on disk):
//   <root>/strings.tsv          one text per line: number, a tab, the text;
//                               "\n", "\t" and "\\" stand for a line break,
//                               a tab and a backslash; lines starting with
//                               "#" and lines without a number are ignored
//   <root>/pictures/<n>.png     picture number n (also .bmp, .jpg)
//   <root>/pictures/<name>.png  named pictures
// A text or picture that does not exist is empty or null: a missing picture
// is legal, the caller simply draws nothing.
#pragma once

#include <map>
#include <optional>

#include <QPixmap>
#include <QString>

namespace ui::platform {

class ResourceStore {
 public:
  explicit ResourceStore(QString root);

  const QString& root() const { return root_; }

  // Texts longer than this are cut.
  static constexpr int kMaxStringLength = 2049;

  // The text of that number (at most kMaxStringLength characters); empty
  // when there is none.
  QString string(int number) const;
  bool hasString(int number) const;

  QImage image(int number) const;
  QPixmap picture(int number) const;
  QImage namedImage(const QString& name) const;
  QPixmap namedPicture(const QString& name) const;

  // Parses the text of a strings file (see above).
  static std::map<int, QString> parseStrings(const QString& text);

 private:
  const std::map<int, QString>& strings() const;
  QImage loadImage(const QString& baseName) const;

  QString root_;
  mutable std::optional<std::map<int, QString>> strings_;
};

}  // namespace ui::platform
