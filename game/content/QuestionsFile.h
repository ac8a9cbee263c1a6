// The questions-file loader and the forum operations that a scenario runs over its forums.
#pragma once

#include <map>
#include <string>
#include <vector>

class CForum;
class CInterview;
class CQuestion;
class CResponse;

// Keyed by the upper case of forum and tag run together; one reference each.
using QuestionMap = std::map<std::string, CQuestion*>;
using ResponseMap = std::map<std::string, CResponse*>;
using ForumList = std::vector<CForum*>;

// Reads "<installation>/Data/English/Questions/<file name>": its questions and responses are
// filed in the maps (a later key replaces an earlier one), its last "Interview" (with a
// reference) goes to the interview slot when one is given. True when a question or response
// was filed; a file that cannot be loaded is logged.
bool LoadQuestionsFile(const char* fileName, CInterview** interviewOut, QuestionMap& questions,
                       ResponseMap& responses);
// The same from a full path.
bool LoadQuestionsFromPath(const char* path, CInterview** interviewOut, QuestionMap& questions,
                           ResponseMap& responses);

// The first forum whose tag equals the text (letter case ignored), or null.
CForum* FindForum(const ForumList& forums, const char* tag);
// A forum drawn with the game's random generator; null when there is none.
CForum* PickRandomForum(const ForumList& forums);
// Loads every forum's questions file into the maps and gives each forum the interview its file
// holds (none when it holds none). True when there is at least one forum.
bool LoadForumQuestions(const ForumList& forums, QuestionMap& questions, ResponseMap& responses);

void ReleaseQuestions(QuestionMap& questions);
void ReleaseResponses(ResponseMap& responses);
