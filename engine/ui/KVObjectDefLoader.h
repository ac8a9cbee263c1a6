// Reading "package.ini" layout definitions from a pack, a plain file or a stream.
#pragma once

#include <istream>

class CKVObjectDef;

// The root of the definitions of the named layout (the caller deletes it), or null. A pack of
// that name (opened through the global pack manager, and left open there) is read for its
// "package.ini"; otherwise the name is read as a plain text file.
CKVObjectDef* LoadObjectDefs(const char* name);

// Parses definitions line by line; the root, or null when the stream has already failed or
// holds no complete object. Objects whose parent is not (yet) in the tree are dropped.
CKVObjectDef* ParseObjectDefs(std::istream& stream);
