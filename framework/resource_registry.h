// framework/resource_registry.h — the cache of loaded resources by file name. Owns every resource it
// loads, counts failed loads, and can look names up in an attached resource archive before the
// file system.
#pragma once

#include "framework/framework_only.h"

#include "framework/resource.h"
#include "io/bounded_file.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ovk {

class texture;
class font;
class text;
class shader;
struct archive_reader;

// Largest file the registry opens, and largest text resource (one entry per line, so a text of
// blank lines costs some forty times its size in memory).
const long max_resource_file_size = 64L << 20;
const long max_text_file_size = 1L << 20;

// A loader reads one resource from a stream positioned at its first byte; `size` is its byte count
// (the loader may ignore it and read to the end). Null when the data does not make a resource.
using resource_loader = resource* (*)(FILE* stream, long size, const char* name);

// A loader of its own kind: reads the stream to its end, one entry per line. (Loaded through the
// registry, a text of more than max_text_file_size bytes is refused.) A line longer than
// 1023 bytes arrives in pieces of at most 1023 bytes, each its own entry; every entry ends at its
// first carriage return or line feed. Never fails: an empty stream gives an empty text.
text* read_text_lines(FILE* stream);

class resource_registry
{
public:
    // One empty scope, no archive, no errors.
    resource_registry();
    // Destroys every resource, newest scope first, and closes the archive.
    ~resource_registry();
    resource_registry(const resource_registry&) = delete;
    resource_registry& operator=(const resource_registry&) = delete;

    // Named loads. A name already loaded (in any scope) returns that resource without touching a
    // file. Otherwise the archive is asked first, then the file `name` itself; the new resource
    // goes into the newest scope. A failed load prints one line — "[OVK] couldnt read file %s\n"
    // when the file cannot be opened, is not a regular file (never waited on) or is larger than
    // max_resource_file_size, "[OVK] couldnt load texture %s\n" when it does not decode (for
    // every kind) — adds 1 to error_count() and returns null; nothing is stored, so the next
    // request tries again. Names are compared byte for byte, never normalised. A name already
    // holding a resource of another kind gives null (and counts nothing).
    texture* load_texture(const std::string& name);
    font* load_font(const std::string& name);
    text* load_text(const std::string& name);
    shader* load_shader(const std::string& name);
    // The same for any loader; the resource is whatever the loader made.
    resource* load(const std::string& name, resource_loader loader);

    // The resource stored under `name`, newest scope first; null when none.
    resource* find(const std::string& name) const;

    // Failed loads since creation; never reset.
    int error_count() const { return failed_loads; }

    // After the GL context was re-created: rebuild every resource, newest scope first, each scope
    // in name order.
    void rebuild_all();

    // A new scope for resources that should be released together. pop_scope destroys the newest
    // scope's resources in name order; the oldest scope is only emptied, so there is always a
    // scope to load into.
    void push_scope();
    void pop_scope();

    // Opens the archive at `path` and looks every later load up in it first. False (and no archive
    // attached) when the file is not a readable archive. Replaces an archive already attached.
    [[nodiscard]] bool attach_archive(const std::string& path);
    // Closes the archive; loads go to the file system only.
    void detach_archive();

    using scope = std::map<std::string, std::unique_ptr<resource>>;
    std::vector<scope> scopes;                    // the last is the newest
    std::unique_ptr<archive_reader> archive;      // null when none is attached

private:
    int failed_loads = 0;
};

}
