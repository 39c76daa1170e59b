/*
 * Checks the demo scene in two ways. First, it samples pixels whose colour the drawn geometry
 * fixes exactly. Second, it runs the built gfx-demo program and compares the BMP it writes, row by
 * row, with a scene drawn in this process. The program tests also check argument handling: an
 * option never becomes an output file, and a call with no argument fails. Both program tests skip
 * when the binary is absent, and both work in a temporary folder named after the process.
 */
#include "pdf/canvas/demo/gfx_demo_scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace pdf::demo {
namespace {

// Colours are in the bitmap's 0x00BBGGRR order, so red is 0x0000FF and blue is 0xFF0000.
constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF, kBlue = 0xFF0000;

// One sampled pixel: the label printed when the check fails, the device position and the exact
// expected colour.
struct Probe {
  const char* what;
  int x, y;
  uint32_t color;
};

// Pixels whose colour the geometry fixes exactly.
const Probe kProbes[] = {
    {"even-odd star centre", 100, 100, kWhite},
    {"even-odd star point", 100, 30, kRed},
    {"winding star centre", 300, 100, kBlue},
    {"butt cap ends at the end point", 705, 40, kWhite},
    {"round cap beyond the end", 705, 90, kBlack},
    {"round cap leaves the corner", 708, 98, kWhite},
    {"square cap beyond the end", 705, 140, kBlack},
    {"square cap fills the corner", 708, 148, kBlack},
    {"nothing beyond any cap", 715, 140, kWhite},
    {"miter join reaches far", 90, 214, kBlack},
    {"round join stops nearer", 240, 214, kWhite},
    {"round join covers its radius", 240, 224, kBlack},
    {"bevel join cuts the corner", 390, 223, kWhite},
    {"bevel join below the cut", 390, 230, kBlack},
    {"dash on", 510, 230, kBlack},
    {"dash gap", 525, 230, kWhite},
    {"second dash", 540, 230, kBlack},
    {"inside both clips", 650, 320, 0x00A000},
    {"inside the outer clip only", 560, 320, kWhite},
    {"inside the inner clip only", 720, 300, kWhite},
    {"outer clip restored", 560, 366, 0x0080FF},
    {"outside the outer clip", 510, 366, kWhite},
    {"no clip after both restores", 750, 380, 0x800080},
    {"texture cell 0,0", 285, 415, kBlack},
    {"texture cell 1,0", 295, 415, kWhite},
    {"texture cell 0,1", 285, 425, kWhite},
    {"texture cell repeated", 305, 435, kBlack},
};

TEST(GfxDemo, SceneHasItsExactPixels) {
  const TBitmap scene = DrawDemoScene();
  ASSERT_EQ(scene.Width(), kSceneWidth);
  ASSERT_EQ(scene.Height(), kSceneHeight);
  EXPECT_EQ(scene.PixelFormat(), TPixelFormat::pf24bit);
  for (const Probe& p : kProbes) EXPECT_EQ(scene.GetPixel(p.x, p.y), p.color) << p.what;

  // The scaled image: 30 pixels per image pixel, nearest neighbour.
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      // Samples the centre of each 30-pixel cell of the scaled image, whose top-left is at 460,
      // 410. For example, image pixel (1, 2) is checked at x = 460 + 30 + 15 = 505, y = 410 + 60 +
      // 15 = 485.
      EXPECT_EQ(scene.GetPixel(460 + 30 * i + 15, 410 + 30 * j + 15), DemoImagePixel(i, j)) << i << "," << j;
      // A second point near the cell's lower-left corner (offsets 1 and 28) checks that the colour
      // fills the whole cell, not only its centre.
      EXPECT_EQ(scene.GetPixel(460 + 30 * i + 1, 410 + 30 * j + 28), DemoImagePixel(i, j)) << i << "," << j;
    }

  // The rotated image: every image pixel's centre, rotated about the image centre.
  const double a = kRotatedAngle * std::numbers::pi / 180, cell = kRotatedSide / 4;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      // Centre of image pixel (i, j) relative to the image centre, in page pixels. With side 100
      // the cell is 25, so pixel (0, 0) sits at dx = dy = 12.5 - 50 = -37.5.
      const double dx = (i + 0.5) * cell - kRotatedSide / 2, dy = (j + 0.5) * cell - kRotatedSide / 2;
      // Rotating (dx, dy) by a with y pointing down turns it clockwise on the page. floor picks
      // the device pixel that contains the rotated point.
      const int x = int(std::floor(kRotatedCentreX + dx * std::cos(a) - dy * std::sin(a)));
      const int y = int(std::floor(kRotatedCentreY + dx * std::sin(a) + dy * std::cos(a)));
      EXPECT_EQ(scene.GetPixel(x, y), DemoImagePixel(i, j)) << i << "," << j;
    }

  // The gradient runs from red at x = 20 to blue at x = 260.
  auto near = [&](int x, int r, int b) {
    // Every gradient sample comes from row 495. Red and blue may be off by up to 4 from the
    // expected ramp.
    const uint32_t c = scene.GetPixel(x, 495);
    EXPECT_NEAR(int(c & 0xFF), r, 4) << x;
    // Green must be exactly zero, because the ramp mixes only red and blue.
    EXPECT_EQ((c >> 8) & 0xFF, 0u) << x;
    EXPECT_NEAR(int(c >> 16), b, 4) << x;
  };
  near(20, 254, 1);
  // x = 139 is about halfway along the 240-pixel ramp ((139 - 20) / 240 ≈ 0.5), so red and blue
  // both come out near 128.
  near(139, 128, 127);
  near(259, 1, 254);
}

// The built program, and a fresh folder for what it writes.
const std::filesystem::path kGfxDemo = std::filesystem::path(QUENDRAL_BINARY_DIR) / "pdf/canvas/gfx-demo";

// The process id in the name keeps concurrent test processes apart. create_directories also
// succeeds when the folder is left over from an earlier run.
std::filesystem::path freshFolder(std::string name) {
  name += std::to_string(::getpid());
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(GfxDemo, ProgramWritesTheSceneAsA24BitBmp) {
  if (!std::filesystem::exists(kGfxDemo)) GTEST_SKIP() << "gfx-demo not built";
  const std::filesystem::path dir = freshFolder("gfx-demo-test-");
  const std::filesystem::path out = dir / "scene.bmp";
  // Both paths are wrapped in single quotes so the shell keeps any spaces in them as part of one
  // argument.
  std::string command = "'";
  command += kGfxDemo.string();
  command += "' '";
  command += out.string();
  command += "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  TBitmap written;
  written.LoadFromFile(out.string());
  EXPECT_EQ(written.PixelFormat(), TPixelFormat::pf24bit);
  const TBitmap scene = DrawDemoScene();
  ASSERT_EQ(written.Width(), scene.Width());
  for (int y = 0; y < scene.Height(); ++y)
    ASSERT_EQ(0, std::memcmp(written.ScanLine(y), scene.ScanLine(y), size_t(scene.Width()) * 3)) << y;
  std::string noArgument = "'";
  noArgument += kGfxDemo.string();
  noArgument += "' 2>/dev/null";
  // With no output file named, the program must exit nonzero; its error text is thrown away.
  EXPECT_NE(std::system(noArgument.c_str()), 0);
  std::filesystem::remove_all(dir);
}

// Arguments that start with "-" are options: --help prints the usage and
// exits 0, another option is refused; neither becomes a file.
TEST(GfxDemo, OptionsAreNoFileNames) {
  if (!std::filesystem::exists(kGfxDemo)) GTEST_SKIP() << "gfx-demo not built";
  const std::filesystem::path dir = freshFolder("gfx-demo-options-");
  const struct {
    const char* option;
    int exitCode;
  } cases[] = {{"--help", 0}, {"-h", 0}, {"-x", 2}, {"--out.bmp", 2}};
  for (const auto& c : cases) {
    std::string command = "cd '";
    command += dir.string();
    command += "' && '";
    command += kGfxDemo.string();
    command += "' ";
    command += c.option;
    // The command runs inside the fresh folder, so a file made from an option name would appear
    // there. Both output streams go to usage.txt for the check below.
    command += " >usage.txt 2>&1";
    const int status = std::system(command.c_str());
    // WIFEXITED is tested first, because WEXITSTATUS means something only for a normal exit.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode) << c.option;
    EXPECT_FALSE(std::filesystem::exists(dir / c.option)) << c.option;
    std::ifstream usage(dir / "usage.txt");
    std::string line;
    std::getline(usage, line);
    // Help and refusal alike must print the usage as their first line.
    EXPECT_EQ(line, "usage: gfx-demo OUT.bmp") << c.option;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pdf::demo
