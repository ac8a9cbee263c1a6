// The candidate creator's registries: the services that the candidate file list uses.
#pragma once

class classCandidateFromFile;

// A new candidate definition, a copy of the source when one is given, otherwise empty;
// registered in the creator's candidate registry (which keeps a reference). The caller gets
// one reference.
classCandidateFromFile* CreateCandidateFromFile(classCandidateFromFile* source);
