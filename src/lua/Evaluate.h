// Runs one line an author typed (the console) in an interpreter: an expression prints its values,
// a statement runs, `print` inside it is captured with the results, and an error is an answer, not
// a script error of the game.
#pragma once

#include <string>
#include <string_view>

namespace lua
{

class State;

struct Evaluation
{
    enum class Status
    {
        Done,       // ran; `output` holds what it printed and its values
        Failed,     // did not compile or raised; `output` holds the message
        Incomplete, // the chunk ends before it is whole (an open `function`): wait for more lines
    };
    Status status = Status::Done;
    std::string output; // lines, each ending in "\n"
};

// `chunkName` is how the code reads in messages ("=console").
Evaluation Evaluate(State& state, std::string_view code, const std::string& chunkName = "=console");

} // namespace lua
