// The pipe between one program of a match and the referee: steps told go out as lines, the other
// programs' steps come in as lines ("<step>" or "<key>=<value>"), read without blocking.
#pragma once

#include <map>
#include <set>
#include <string>

namespace match {

class StepPipe {
public:
    // The pipe the referee handed over in BX_MATCH_PIPE ("<in>,<out>"); none in the referee's run.
    StepPipe();
    ~StepPipe();
    StepPipe(const StepPipe&) = delete;
    StepPipe& operator=(const StepPipe&) = delete;

    void Tell(const std::string& step);
    // Takes in what arrived; false when there is no pipe or the other end closed it.
    bool Read();
    bool Heard(const std::string& step) const { return m_heard.count(step) > 0; }
    bool HasValue(const std::string& key) const { return m_values.count(key) > 0; }
    std::string Value(const std::string& key) const;
    bool OtherGone() const { return m_otherGone; }
    // The reading end, to wait on with poll().
    int Input() const { return m_in; }

private:
    int m_in = -1, m_out = -1;
    bool m_otherGone = false;
    std::string m_pending;
    std::set<std::string> m_heard;
    std::map<std::string, std::string> m_values;
};

}  // namespace match
