// tests/framework/resource_registry_test.cpp — named loads (sharing, counting, messages), text
// lines, scopes and rebuilds, and loads through an attached archive.
#include "framework/archive.h"
#include "framework/font.h"
#include "framework/png_image.h"
#include "framework/resource_registry.h"
#include "framework/text.h"
#include "framework/texture.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using bytes = std::vector<unsigned char>;

// Writes the content byte for byte in binary mode. The assertion sits in a void helper, so a
// failed open ends only this call and the calling test carries on.
void write_file(const std::string& path, const std::string& content)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
}

// A font of one solid 2 by 3 glyph for 'A'.
std::string tiny_font()
{
    // Two-byte fields are written low byte first, so 1, 0 reads as a count of 1 and the size
    // fields as width 2 and height 3. With L = 0 there are no runs, so every pixel stays opaque.
    const unsigned char file[] = {
        0, 0, 0, 0, 1, 0,                          // skipped, count 1
        0, 0, 0, 0, 0, 0, 0, 'A', 0, 0, 0, 2, 0, 3, 0,  // skipped, code, rise, skipped, w, h
        0, 0, 0, 0, 0, 0,                          // w·h pixel bytes
        0, 0, 0, 0, 0, 0, 0, 0, 0,                 // 7 skipped, L = 0
    };
    // The array holds zero bytes, so the length is passed explicitly; building from a plain C
    // string would stop at the first zero.
    return std::string(reinterpret_cast<const char*>(file), sizeof file);
}

// Six bytes each, three per pixel, for the 2 by 1 pictures below: red then green, and blue then
// white.
const bytes red_green = { 255, 0, 0, 0, 255, 0 };
const bytes blue_white = { 0, 0, 255, 255, 255, 255 };

void write_picture(const std::string& path, const bytes& pixels)
{
    ASSERT_TRUE(ovk::write_png(path.c_str(), pixels.data(), 2, 1, false));
}

// Copies width times height times 3 bytes, matching the three-channel pictures written here; for
// one 2 by 1 picture that is 6 bytes.
bytes pixels_of(const ovk::texture& t)
{
    return bytes(t.pixels.get(), t.pixels.get() + size_t(t.width) * t.height * 3);
}

// The registry prints its messages to standard output, so every message is checked through this
// and a successful load must leave the captured text empty.
std::string captured(const std::function<void()>& run)
{
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
}

}

TEST(ResourceRegistry, ANameLoadsOnceAndIsSharedAfterwards)
{
    // A GL context must exist before textures and fonts load, since loading gives them GL names.
    test_gl_window(64, 64);
    temp_dir dir;
    const std::string font_path = dir.file("small.abc");
    const std::string picture_path = dir.file("SKY.PNG");
    write_file(font_path, tiny_font());
    write_picture(picture_path, red_green);

    ovk::resource_registry registry;
    ovk::font* font = nullptr;
    ovk::texture* picture = nullptr;
    EXPECT_EQ(captured([&] {
                  font = registry.load_font(font_path);
                  picture = registry.load_texture(picture_path);
              }),
              "");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(picture, nullptr);
    // find answers with the exact pointer the load returned, keyed by the path as given.
    EXPECT_EQ(registry.find(font_path), font);

    // With the files gone, only the cache can answer.
    std::filesystem::remove(font_path);
    std::filesystem::remove(picture_path);
    // The files were deleted, so getting the same pointers back shows the answers came from the
    // cache. The zero error count shows that cache hits count nothing.
    EXPECT_EQ(registry.load_font(font_path), font);
    EXPECT_EQ(registry.load_texture(picture_path), picture);
    EXPECT_EQ(registry.error_count(), 0);

    // Byte-wise names: another spelling of the same file is another entry (here, a missing one).
    EXPECT_EQ(captured([&] { EXPECT_EQ(registry.load_texture(dir.file("sky.png")), nullptr); }),
              "[OVK] couldnt read file " + dir.file("sky.png") + "\n");
    // A name holding another kind is not that kind.
    EXPECT_EQ(registry.load_texture(font_path), nullptr);
}

TEST(ResourceRegistry, EveryFailedRequestPrintsAndCountsOnce)
{
    test_gl_window(64, 64);
    temp_dir dir;
    // The name holds printf conversions and the expected message repeats it literally, so the
    // registry must print names as plain text.
    const std::string missing = dir.file("%s%n%x.png");
    // Starts like a PNG but cannot decode, so the file is read and the texture load fails.
    write_file(dir.file("noise.png"), "\x89PNG but not really");
    write_file(dir.file("photo.jpg"), "whatever");
    // Twenty bytes end one byte short of the height field, so the parse fails; the message for a
    // font still says texture.
    write_file(dir.file("broken.abc"), tiny_font().substr(0, 20));
    // Opening a FIFO for reading would block until a writer appeared; the cases below expect it to
    // be refused instead.
    ASSERT_EQ(mkfifo(dir.file("fifo.txt").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo.png").c_str(), 0644), 0);
    write_file(dir.file("long.txt"), std::string(size_t(ovk::max_text_file_size) + 1, '\n'));
    // If a load blocks anyway, the default SIGALRM action ends the process after 30 seconds
    // instead of letting the test hang; alarm(0) below cancels it.
    alarm(30);   // a FIFO must not hang the test

    ovk::resource_registry registry;
    struct failure_case { std::function<void()> load; std::string message; };
    const failure_case cases[] = {
        { [&] { EXPECT_EQ(registry.load_texture(missing), nullptr); },
          "[OVK] couldnt read file " + missing + "\n" },
        { [&] { EXPECT_EQ(registry.load_font(missing), nullptr); },
          "[OVK] couldnt read file " + missing + "\n" },
        { [&] { EXPECT_EQ(registry.load_texture(dir.file("noise.png")), nullptr); },
          "[OVK] couldnt load texture " + dir.file("noise.png") + "\n" },
        { [&] { EXPECT_EQ(registry.load_texture(dir.file("photo.jpg")), nullptr); },
          "[OVK] unsupported image extension: jpg\n[OVK] couldnt load texture " + dir.file("photo.jpg") + "\n" },
        { [&] { EXPECT_EQ(registry.load_font(dir.file("broken.abc")), nullptr); },
          "[OVK] couldnt load texture " + dir.file("broken.abc") + "\n" },
        // Only regular files are read: a directory, a FIFO (whose open would wait for a writer)
        // or a device is refused as unreadable.
        { [&] { EXPECT_EQ(registry.load_font(dir.path), nullptr); },
          "[OVK] couldnt read file " + dir.path + "\n" },
        { [&] { EXPECT_EQ(registry.load_shader(dir.path), nullptr); },
          "[OVK] couldnt read file " + dir.path + "\n" },
        { [&] { EXPECT_EQ(registry.load_text(dir.file("fifo.txt")), nullptr); },
          "[OVK] couldnt read file " + dir.file("fifo.txt") + "\n" },
        { [&] { EXPECT_EQ(registry.load_texture(dir.file("fifo.png")), nullptr); },
          "[OVK] couldnt read file " + dir.file("fifo.png") + "\n" },
        { [&] { EXPECT_EQ(registry.load_text("/dev/zero"), nullptr); },
          "[OVK] couldnt read file /dev/zero\n" },
        // A text of blank lines costs some forty times its size: a long one is refused.
        { [&] { EXPECT_EQ(registry.load_text(dir.file("long.txt")), nullptr); },
          "[OVK] couldnt load texture " + dir.file("long.txt") + "\n" },
        { [&] { EXPECT_EQ(registry.load_texture(dir.path + "/.png"), nullptr); },
          "[OVK] couldnt read file " + dir.path + "/.png\n" },
    };
    // Each case adds exactly one to error_count whatever it prints; the jpg case prints two lines
    // but counts once.
    int expected_errors = 0;
    // Nothing failed is stored, so the second round fails and counts again.
    for (int round = 0; round < 2; ++round)
        for (const failure_case& c : cases)
        {
            SCOPED_TRACE(c.message);
            EXPECT_EQ(captured(c.load), c.message);
            EXPECT_EQ(registry.error_count(), ++expected_errors);
        }
    alarm(0);
    // The failures stored nothing, so the newest scope is still empty.
    EXPECT_EQ(registry.scopes.back().size(), 0u);
}

TEST(ResourceRegistry, TextLinesEndAtTheirFirstLineEndAndLongLinesComeInPieces)
{
    // 2500 = 1023 + 1023 + 454, the pieces the long-line case expects.
    const std::string a2500(2500, 'a'), b1023(1023, 'b');
    struct text_case { const char* what; std::string file; std::vector<std::string> lines; };
    const text_case cases[] = {
        { "empty file", "", {} },
        { "last line without a line end", "one\ntwo", { "one", "two" } },
        { "Windows line ends", "one\r\ntwo\r\n", { "one", "two" } },
        { "empty lines", "\n\r\n\n", { "", "", "" } },
        { "a lone carriage return cuts the entry", "left\rright\n", { "left" } },
        { "a NUL ends the entry", std::string("nul\0hidden\nnext", 16), { "nul", "next" } },
        { "2500 bytes arrive as 1023, 1023, 454", a2500 + "\nz",
          { std::string(1023, 'a'), std::string(1023, 'a'), std::string(454, 'a'), "z" } },
        { "exactly 1023 bytes is one entry", b1023 + "\nc", { b1023, "c" } },
        // The carriage return is the line's 1024th byte, so the line arrives in two pieces.
        { "1023 bytes before a Windows line end", b1023 + "\r\nc", { b1023, "", "c" } },
        { "1024 bytes", b1023 + "b", { b1023, "b" } },
    };
    temp_dir dir;
    for (const text_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("chat.txt");
        write_file(path, c.file);
        FILE* in = std::fopen(path.c_str(), "rb");
        // The stream is parsed directly, without a registry, before the same file goes through
        // load_text.
        std::unique_ptr<ovk::text> t(ovk::read_text_lines(in));
        std::fclose(in);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->lines, c.lines);
        ASSERT_EQ(t->line_count(), int(c.lines.size()));

        // A fresh registry per case is needed: the path never changes, so a shared one would
        // answer every case with the first cached text.
        ovk::resource_registry registry;
        const ovk::text* loaded = registry.load_text(path);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->lines, c.lines);
    }

    // line() returns an empty string for any index outside the lines, negative ones included.
    ovk::text t;
    t.lines = { "first" };
    EXPECT_STREQ(t.line(0), "first");
    EXPECT_STREQ(t.line(1), "");
    EXPECT_STREQ(t.line(-1), "");
}

namespace {

// A resource that writes what happens to it into a shared log.
std::vector<std::string> events;

// Destruction and rebuild are logged, so the tests can check the order the registry applies them
// in.
struct logged_resource : ovk::resource
{
    explicit logged_resource(std::string n) : name(std::move(n)) {}
    ~logged_resource() override { events.push_back("~" + name); }
    void rebuild() override { events.push_back("rebuild " + name); }
    std::string name;
};

// Has the loader shape that load takes: a stream, a size and a name. It reads at most 15 bytes and
// names the resource after them; the files here hold their own names.
ovk::resource* load_logged(FILE* stream, long, const char*)
{
    char content[16] = {};
    const size_t n = std::fread(content, 1, sizeof content - 1, stream);
    return new logged_resource(std::string(content, n));
}

}

TEST(ResourceRegistry, ScopesAnswerNewestFirstAndReleaseInNameOrder)
{
    temp_dir dir;
    for (const char* name : { "b", "a", "c", "d" })
        write_file(dir.file(name), name);
    // events is shared by every test in the program, so it is cleared before use.
    events.clear();
    {
        ovk::resource_registry registry;
        for (const char* name : { "b", "a", "c" })
            ASSERT_NE(registry.load(dir.file(name), load_logged), nullptr);
        registry.push_scope();
        ovk::resource* d = registry.load(dir.file("d"), load_logged);
        ASSERT_NE(d, nullptr);
        // The pushed scope holds only what was loaded after push_scope.
        EXPECT_EQ(registry.scopes.back().size(), 1u);
        // Already in the older scope: found there, not loaded again into the new one.
        EXPECT_NE(registry.load(dir.file("a"), load_logged), nullptr);
        EXPECT_EQ(registry.scopes.back().size(), 1u);

        // Rebuilds run newest scope first and by name within a scope, so a, b, c come in name
        // order though they loaded as b, a, c.
        registry.rebuild_all();
        EXPECT_EQ(events, (std::vector<std::string>{ "rebuild d", "rebuild a", "rebuild b",
                                                     "rebuild c" }));

        // The same name in two scopes: the newest wins.
        registry.scopes.back()["shared"] = std::make_unique<logged_resource>("new");
        registry.scopes.front()["shared"] = std::make_unique<logged_resource>("old");
        EXPECT_EQ(static_cast<logged_resource*>(registry.find("shared"))->name, "new");

        events.clear();
        // Popping destroys only the newest scope's entries, in name order, which uncovers the
        // older "shared".
        registry.pop_scope();
        EXPECT_EQ(events, (std::vector<std::string>{ "~d", "~new" }));
        EXPECT_EQ(registry.find(dir.file("d")), nullptr);
        EXPECT_EQ(static_cast<logged_resource*>(registry.find("shared"))->name, "old");
        ASSERT_EQ(registry.scopes.size(), 1u);

        events.clear();
        // Erasing destroys "old"; its log line is cleared below so only the final teardown is
        // checked.
        registry.scopes.front().erase("shared");
        registry.push_scope();
        ASSERT_NE(registry.load(dir.file("d"), load_logged), nullptr);
        events.clear();
    }
    // The registry goes newest scope first, each in name order.
    EXPECT_EQ(events, (std::vector<std::string>{ "~d", "~a", "~b", "~c" }));

    // Popping the last scope empties it but leaves somewhere to load into.
    events.clear();
    ovk::resource_registry registry;
    ASSERT_NE(registry.load(dir.file("a"), load_logged), nullptr);
    // With one scope left, pop_scope destroys its entries but keeps the scope, so later loads
    // still have somewhere to go.
    registry.pop_scope();
    EXPECT_EQ(events, std::vector<std::string>{ "~a" });
    ASSERT_EQ(registry.scopes.size(), 1u);
    EXPECT_NE(registry.load(dir.file("b"), load_logged), nullptr);
    EXPECT_NE(registry.find(dir.file("b")), nullptr);
}

TEST(ResourceRegistry, RebuildAllGivesTexturesNewNamesOverTheSamePixels)
{
    test_gl_window(64, 64);
    temp_dir dir;
    write_picture(dir.file("one.png"), red_green);
    write_picture(dir.file("two.png"), blue_white);
    ovk::resource_registry registry;
    ovk::texture* one = registry.load_texture(dir.file("one.png"));
    ovk::texture* two = registry.load_texture(dir.file("two.png"));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // The old GL names are saved to compare after the rebuild.
    const unsigned names[] = { one->gl_name, one->display_list, two->gl_name, two->display_list };

    registry.rebuild_all();
    EXPECT_NE(one->gl_name, names[0]);
    EXPECT_NE(one->display_list, names[1]);
    EXPECT_NE(two->gl_name, names[2]);
    EXPECT_NE(two->display_list, names[3]);
    // Rebuilding keeps the pixels in memory and only makes new GL objects from them.
    EXPECT_EQ(pixels_of(*one), red_green);
    EXPECT_EQ(pixels_of(*two), blue_white);
    // The cache still hands out the same object after a rebuild.
    EXPECT_EQ(registry.load_texture(dir.file("one.png")), one);
}

TEST(ResourceRegistry, AnAttachedArchiveIsAskedFirstAndMissesFallThrough)
{
    test_gl_window(64, 64);
    temp_dir dir;
    // The prefix length passed to write_archive below is this directory's name length, so entries
    // are stored under short names such as SKY.PNG.
    const std::string res = dir.file("res/");
    std::filesystem::create_directory(res);
    write_picture(res + "SKY.PNG", red_green);
    write_file(res + "chat.txt", "hello\r\nworld\r\n");
    write_file(res + "small.abc", tiny_font());
    write_file(res + "after.txt", "not part of the chat\n");
    write_file(res + "bad.png", "garbage");
    const std::string archive = dir.file("pack.dat");
    ASSERT_TRUE(ovk::write_archive(archive.c_str(),
                                   { res + "SKY.PNG", res + "chat.txt", res + "small.abc",
                                     res + "after.txt", res + "bad.png" },
                                   int(res.size()), true));
    // Loose files with the full names, different from what the archive holds.
    write_picture(res + "SKY.PNG", blue_white);

    ovk::resource_registry registry;
    ASSERT_TRUE(registry.attach_archive(archive));
    std::string output = captured([&] {
        // The short name exists only in the archive; red and green show the archived bytes were
        // used.
        ovk::texture* sky = registry.load_texture("SKY.PNG");
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(pixels_of(*sky), red_green);
        // The text stops at its own entry's end, not at the archive's.
        ovk::text* chat = registry.load_text("chat.txt");
        ASSERT_NE(chat, nullptr);
        EXPECT_EQ(chat->lines, (std::vector<std::string>{ "hello", "world" }));
        ovk::font* font = registry.load_font("small.abc");
        ASSERT_NE(font, nullptr);
        // 'A' sits at index 'A' - 32 of the table, showing the archived font was parsed.
        EXPECT_NE(font->table['A' - 32], nullptr);
        // Not in the archive: the file system answers.
        ovk::texture* loose = registry.load_texture(res + "SKY.PNG");
        ASSERT_NE(loose, nullptr);
        EXPECT_EQ(pixels_of(*loose), blue_white);
    });
    EXPECT_EQ(output, "");
    EXPECT_EQ(registry.error_count(), 0);

    // Found in the archive but not decodable, so this is a load failure, not a read failure.
    EXPECT_EQ(captured([&] { EXPECT_EQ(registry.load_texture("bad.png"), nullptr); }),
              "[OVK] couldnt load texture bad.png\n");
    // Missing from both the archive and the file system, so this is a read failure.
    EXPECT_EQ(captured([&] { EXPECT_EQ(registry.load_texture("nowhere.png"), nullptr); }),
              "[OVK] couldnt read file nowhere.png\n");
    // Both failures are counted, and none of the successful loads.
    EXPECT_EQ(registry.error_count(), 2);

    // Once detached, after.txt exists only under the res directory's full path, so the short name
    // cannot be read.
    registry.detach_archive();
    EXPECT_EQ(captured([&] { EXPECT_EQ(registry.load_text("after.txt"), nullptr); }),
              "[OVK] couldnt read file after.txt\n");

    // A file that is no archive attaches nothing; loads go to the file system.
    write_file(dir.file("not-an-archive"), "x");
    EXPECT_FALSE(registry.attach_archive(dir.file("not-an-archive")));
    // A failed attach leaves archive null, and loads go to the file system.
    EXPECT_EQ(registry.archive, nullptr);
    EXPECT_NE(registry.load_text(res + "after.txt"), nullptr);
}
