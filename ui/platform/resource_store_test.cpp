/*
 * Checks the text parser on valid, malformed and escaped lines, and checks that a store over a
 * real temporary folder returns empty texts and null pictures for anything missing, unreadable or
 * outside its folder instead of failing.
 */
#include "ui/platform/resource_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "ui/platform/test_app.h"

namespace ui::platform {
namespace {

TEST(ResourceStoreTest, ParsesNumberedTextsWithEscapes) {
  const auto strings = ResourceStore::parseStrings(QStringLiteral(
      "# comment\n"
      "1172\tImpressum %s\r\n"
      "1600\tBitte wählen Sie links den gewünschten Ordner.\n"
      "17\tZeile\\nZwei\\tTab\\\\Rück\\x\n"
      "abc\tkeine Nummer\n"
      "\tleer\n"
      "1573\t\n"
      "18 ohne Tab\n"));
  // Of the eight lines only four hold a number followed by a tab; the CR of the Windows line
  // ending is dropped, and an empty text after the tab still counts.
  const std::map<int, QString> expected = {
      {1172, "Impressum %s"},
      {1600, "Bitte wählen Sie links den gewünschten Ordner."},
      {17, "Zeile\nZwei\tTab\\Rück\\x"},
      {1573, ""},
  };
  EXPECT_EQ(strings, expected);
}

TEST(ResourceStoreTest, MissingTextsAndPicturesAreEmptyNotErrors) {
  testing::testApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkpath("pictures"));
  QFile strings(dir.filePath("strings.tsv"));
  ASSERT_TRUE(strings.open(QIODevice::WriteOnly));
  strings.write("1171\tHilfe\n");
  // 2050 characters, one over the limit, so string() returns 2049.
  strings.write("9\t" + QByteArray(2050, 'x') + "\n");
  strings.close();
  QImage picture(8, 6, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(picture.save(dir.filePath("pictures/5001.png")));
  ASSERT_TRUE(picture.save(dir.filePath("pictures/logo.png")));
  // A .png that exists but cannot be decoded yields a null picture.
  QFile broken(dir.filePath("pictures/5002.png"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a picture");
  broken.close();

  const ResourceStore store(dir.path() + "/");
  EXPECT_EQ(store.string(1171), "Hilfe");
  EXPECT_EQ(store.string(9).size(), 2049);
  EXPECT_TRUE(store.hasString(1171));
  EXPECT_EQ(store.string(21573), "");
  EXPECT_FALSE(store.hasString(21573));
  EXPECT_EQ(store.picture(5001).size(), QSize(8, 6));
  EXPECT_TRUE(store.picture(5002).isNull());
  EXPECT_TRUE(store.picture(45050).isNull());
  EXPECT_EQ(store.namedPicture("logo").size(), QSize(8, 6));
  EXPECT_TRUE(store.namedPicture("../pictures/logo").isNull());

  // A folder that does not exist has no strings.tsv, so every text is empty.
  const ResourceStore nowhere(dir.filePath("missing"));
  EXPECT_EQ(nowhere.string(1171), "");
  EXPECT_TRUE(nowhere.picture(5001).isNull());
}

}  // namespace
}  // namespace ui::platform
