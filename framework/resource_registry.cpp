// framework/resource_registry.cpp — named loads through the archive or the file system, scopes,
// and the text-file loader.
#include "framework/resource_registry.h"

#include "framework/archive.h"
#include "framework/data_paths.h"
#include "framework/font.h"
#include "framework/shader.h"
#include "framework/text.h"
#include "framework/texture.h"
#include "io/bounded_file.h"

#include <algorithm>
#include <cstring>

namespace ovk {

namespace {

// Reads one piece of at most max_text_line bytes, ending after a line feed; -1 at the end of the
// stream. `budget` is the number of bytes still allowed (negative: unlimited).
int read_piece(FILE* stream, long& budget, char* piece)
{
    int n = 0;
    while (n < max_text_line && budget != 0)
    {
        const int c = std::getc(stream);
        if (c == EOF)
            break;
        if (budget > 0)
            --budget;
        piece[n++] = char(c);
        if (c == '\n')
            break;
    }
    // A line of exactly max_text_line bytes is one entry, not that entry and an empty one.
    if (n == max_text_line && piece[n - 1] != '\n' && budget != 0)
    {
        const int c = std::getc(stream);
        if (c == '\n')
        {
            if (budget > 0)
                --budget;
        }
        else if (c != EOF)
            std::ungetc(c, stream);
    }
    return n == 0 ? -1 : n;
}

text* read_text_lines_bounded(FILE* stream, long budget)
{
    text* t = new text();
    char piece[max_text_line + 1];
    int n;
    while ((n = read_piece(stream, budget, piece)) >= 0)
    {
        piece[n] = 0;
        // The entry ends at its first line end (or at a NUL inside the line).
        piece[std::strcspn(piece, "\r\n")] = 0;
        t->lines.emplace_back(piece);
    }
    return t;
}

resource* load_image_resource(FILE* stream, long size, const char* name)
{
    return load_image(stream, size, name);
}

resource* read_font_resource(FILE* stream, long size, const char* name)
{
    return read_font(stream, size, name);
}

// Bounded by the size, so a text inside an archive does not run on into the entries after it.
resource* read_text_resource(FILE* stream, long size, const char*)
{
    if (size < 0 || size > max_text_file_size)
        return nullptr;
    return read_text_lines_bounded(stream, size);
}

resource* read_shader_resource(FILE* stream, long size, const char*)
{
    return read_shader(stream, size);
}

}

text* read_text_lines(FILE* stream)
{
    return read_text_lines_bounded(stream, -1);
}

resource_registry::resource_registry()
{
    scopes.emplace_back();
}

resource_registry::~resource_registry()
{
    while (scopes.size() > 1)
        pop_scope();
    pop_scope();
    detach_archive();
}

resource* resource_registry::load(const std::string& name, resource_loader loader)
{
    if (resource* found = find(name))
        return found;

    resource* loaded = nullptr;
    FILE* packed = archive ? seek_entry(*archive, name.c_str()) : nullptr;
    if (packed)
        loaded = loader(packed, entry_size(*archive, name.c_str()), name.c_str());
    else
    {
        uint64_t size = 0;
        file_outcome outcome;
        FILE* file = open_regular_stream(data_path(name).c_str(), uint64_t(max_resource_file_size), size, outcome);
        if (!file)
        {
            std::printf("[OVK] couldnt read file %s\n", name.c_str());
            ++failed_loads;
            return nullptr;
        }
        loaded = loader(file, long(size), name.c_str());
        std::fclose(file);
    }

    if (!loaded)
    {
        std::printf("[OVK] couldnt load texture %s\n", name.c_str());
        ++failed_loads;
        return nullptr;
    }
    scopes.back()[name].reset(loaded);
    return loaded;
}

texture* resource_registry::load_texture(const std::string& name)
{
    return dynamic_cast<texture*>(load(name, load_image_resource));
}

font* resource_registry::load_font(const std::string& name)
{
    return dynamic_cast<font*>(load(name, read_font_resource));
}

text* resource_registry::load_text(const std::string& name)
{
    return dynamic_cast<text*>(load(name, read_text_resource));
}

shader* resource_registry::load_shader(const std::string& name)
{
    return dynamic_cast<shader*>(load(name, read_shader_resource));
}

resource* resource_registry::find(const std::string& name) const
{
    for (auto s = scopes.rbegin(); s != scopes.rend(); ++s)
    {
        const auto found = s->find(name);
        if (found != s->end())
            return found->second.get();
    }
    return nullptr;
}

void resource_registry::rebuild_all()
{
    for (auto s = scopes.rbegin(); s != scopes.rend(); ++s)
        for (auto& [name, r] : *s)
            r->rebuild();
}

void resource_registry::push_scope()
{
    scopes.emplace_back();
}

void resource_registry::pop_scope()
{
    if (scopes.empty())
        return;
    scope& newest = scopes.back();
    // One by one from the front, so resources go in name order.
    while (!newest.empty())
        newest.erase(newest.begin());
    if (scopes.size() > 1)
        scopes.pop_back();
}

bool resource_registry::attach_archive(const std::string& path)
{
    detach_archive();
    auto reader = std::make_unique<archive_reader>();
    if (!open_archive(*reader, path.c_str()))
        return false;
    archive = std::move(reader);
    return true;
}

void resource_registry::detach_archive()
{
    archive.reset();
}

}
