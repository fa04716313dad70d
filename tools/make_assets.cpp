// tools/make_assets.cpp — writes every picture, the font and the chat text the game loads into a
// directory (default data/res), and the application icons into a second one (default data/icons;
// given only one directory, no icons). Deterministic: the same program writes the same bytes.
// Usage: make_assets [directory [icon-directory]]
#include "framework/png_image.h"
#include "level/bike_parts.h"
#include "tools/art/bike_art.h"
#include "tools/art/font_encoder.h"
#include "tools/art/icon_art.h"
#include "tools/art/menu_art.h"
#include "tools/art/picture.h"
#include "tools/art/scenery_art.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Chat formats: each has one "%s" for the last word of the previous chat line (letters and digits
// only, possibly empty), and the line's own last word feeds the next one.
const char* const chat_lines[] = {
    "%s? never heard of it",
    "who said %s",
    "my cat loves %s",
    "%s is my middle name",
    "did anyone else see %s",
    "%s tastes like gasoline",
    "grandma rides faster than %s",
    "keep calm and love %s",
    "is %s a kind of cheese",
    "I named my bike %s",
    "%s makes the wheels go round",
    "nobody expects the %s",
    "one more loop for %s",
    "%s again? classic",
    "they sell %s at the gas station",
    "my helmet smells of %s",
    "%s or apples, tough choice",
    "brb, buying more %s",
    "%s is faster uphill",
    "rubber side down, %s up",
};

std::string dir;
bool ok = true;

void save(const char* name, const art::canvas& c, bool with_alpha)
{
    art::picture pic = art::finish(c, with_alpha);
    std::string path = dir + "/" + name;
    if (!ovk::write_png(path.c_str(), pic.bytes.data(), pic.width, pic.height, pic.with_alpha))
    {
        std::printf("make_assets: cannot write %s\n", path.c_str());
        ok = false;
    }
}

void save_bytes(const char* name, const std::string& bytes)
{
    std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0) written = false;
    if (!written)
    {
        std::printf("make_assets: cannot write %s\n", path.c_str());
        ok = false;
    }
}

}

int main(int argc, char** argv)
{
    dir = argc > 1 ? argv[1] : "data/res";
    const std::string icon_dir = argc > 2 ? argv[2] : (argc > 1 ? "" : "data/icons");
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);

    // Opaque pictures are RGB, the rest RGBA. Every RGB width here (512, 256, 64, 500) makes rows a
    // multiple of 4 bytes, so they upload correctly whatever GL's unpack alignment.
    save("SKY.PNG", art::sky_canvas(), false);
    save("GROUND.PNG", art::ground_canvas(), false);
    save("QFOOD1.PNG", art::food_sheet(), true);
    save("QEXIT.PNG", art::exit_sheet(), true);
    save("QKILLER.PNG", art::killer_sheet(), true);
    std::vector<art::canvas> parts = art::bike_part_canvases();
    for (size_t i = 0; i < parts.size(); ++i)
        save((std::string("Q1") + bike_parts[i].file).c_str(), parts[i], true);
    save("menubg.png", art::menu_background_canvas(), false);
    save("radirav.png", art::logo_canvas(), false);
    save("helmet.png", art::helmet_sheet(), true);

    std::vector<uint8_t> font = art::encode_font(art::font_glyphs());
    save_bytes("small.abc", std::string(font.begin(), font.end()));
    std::string chat;
    for (const char* line : chat_lines) chat += std::string(line) + "\n";
    save_bytes("chat.txt", chat);

    if (!icon_dir.empty())
    {
        dir = icon_dir;
        std::filesystem::create_directories(dir, ec);
        for (int size : art::icon_sizes)
            save(("radirav-" + std::to_string(size) + ".png").c_str(), art::icon_canvas(size), true);
    }
    return ok ? 0 : 1;
}
