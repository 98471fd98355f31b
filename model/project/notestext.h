// The project notes inside a project file's "ProjectNotes" section. Every
// line of the section gets a leading '>', so that none can be taken for a
// tag line or be dropped as a comment; reading takes the marks off again.
// The one codec of the clustering and class-marking projects and of the
// project list.
#pragma once

#include <string>
#include <string_view>

// '>' before the first character and after every line feed that is not the
// last character ("" gives ">").
std::string notestext2save(std::string_view text);
// Drops a '>' that begins the text or follows a line feed; everything else,
// '>' included, stays.
std::string notestext2load(std::string_view text);
