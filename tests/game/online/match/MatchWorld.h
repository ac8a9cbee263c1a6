// What both players of a match must agree on, read from this program's campaign world: the week,
// the settings, both candidates' set-up, both players' means and every state's standing. The
// fields that differ by machine (which side is local, the network role) are left out.
#pragma once

#include <string>
#include <vector>

namespace match {

// "name=value" fields joined by ';' (one line, to travel as a step).
std::string WorldDigest();

// The fields whose values differ between two digests, or that only one of them has, as
// "name: <first> / <second>".
std::vector<std::string> WorldDifferences(const std::string& first, const std::string& second);

}  // namespace match
