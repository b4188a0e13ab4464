---@meta lpeg
---Parsing expression grammars (LPeg): `local lpeg = require "lpeg"`. Patterns combine with
---operators: `#p` (and-predicate), `-p` (not), `p1 + p2` (ordered choice), `p1 - p2` (p1 if not
---p2), `p1 * p2` (sequence), `p ^ n` (at least n, or at most -n, repetitions), `p / x` (capture:
---a string, a number, a table or a function of the captures).
---@class lpeg.Pattern
---@operator add(lpeg.Pattern|string|integer|boolean|table|function): lpeg.Pattern
---@operator sub(lpeg.Pattern|string|integer|boolean|table|function): lpeg.Pattern
---@operator mul(lpeg.Pattern|string|integer|boolean|table|function): lpeg.Pattern
---@operator pow(integer): lpeg.Pattern
---@operator div(string|number|table|function): lpeg.Pattern
---@operator unm: lpeg.Pattern
---@operator len: lpeg.Pattern
local Pattern = {}
---@param subject string
---@param init integer?
---@return any ...
function Pattern:match(subject, init, ...) end

---@alias lpeg.PatternLike lpeg.Pattern|string|integer|boolean|table|function

---@class lpeg
local lpeg = {}
---The captures of `pattern` matched against `subject` from `init`, or the position after the match,
---or nil.
---@param pattern lpeg.PatternLike
---@param subject string
---@param init integer?
---@return any ...
function lpeg.match(pattern, subject, init, ...) end
---"pattern" when `value` is a pattern, else nil.
---@param value any
---@return "pattern"?
function lpeg.type(value) end
---@return string
function lpeg.version() end
---@param max integer
function lpeg.setmaxstack(max) end
---Patterns of the character classes (alnum, alpha, cntrl, digit, graph, lower, print, punct, space,
---upper, xdigit) of the current locale, into `t` when given.
---@param t table?
---@return table<string, lpeg.Pattern>
function lpeg.locale(t) end
---A string matches itself, n >= 0 that many characters, -n fewer than n, a boolean always or
---never, a table is a grammar, a function a match-time check.
---@param value lpeg.PatternLike
---@return lpeg.Pattern
function lpeg.P(value) end
---Matches `pattern` behind the current position (fixed length, no captures).
---@param pattern lpeg.PatternLike
---@return lpeg.Pattern
function lpeg.B(pattern) end
---Any character in one of the ranges ("az", "AZ").
---@param ... string
---@return lpeg.Pattern
function lpeg.R(...) end
---Any character of `set`.
---@param set string
---@return lpeg.Pattern
function lpeg.S(set) end
---The grammar rule `v` (in a grammar table).
---@param v string|integer
---@return lpeg.Pattern
function lpeg.V(v) end
---Captures the matched substring (and the captures of `pattern`).
---@param pattern lpeg.PatternLike
---@return lpeg.Pattern
function lpeg.C(pattern) end
---Captures the n-th extra argument given to match.
---@param n integer
---@return lpeg.Pattern
function lpeg.Carg(n) end
---Captures the values of the last group capture named `name`.
---@param name any
---@return lpeg.Pattern
function lpeg.Cb(name) end
---Captures the given values, matching the empty string.
---@param ... any
---@return lpeg.Pattern
function lpeg.Cc(...) end
---Folds the captures of `pattern` with `f`.
---@param pattern lpeg.PatternLike
---@param f fun(acc: any, ...: any): any
---@return lpeg.Pattern
function lpeg.Cf(pattern, f) end
---Groups the captures of `pattern` (named when `name` is given).
---@param pattern lpeg.PatternLike
---@param name any?
---@return lpeg.Pattern
function lpeg.Cg(pattern, name) end
---Captures the current position.
---@return lpeg.Pattern
function lpeg.Cp() end
---Captures the matched substring with every capture of `pattern` replaced by its value.
---@param pattern lpeg.PatternLike
---@return lpeg.Pattern
function lpeg.Cs(pattern) end
---Captures a table of the captures of `pattern` (named groups as keys).
---@param pattern lpeg.PatternLike
---@return lpeg.Pattern
function lpeg.Ct(pattern) end
---Calls `f(subject, position, captures...)` at match time; its first result decides the match.
---@param pattern lpeg.PatternLike
---@param f fun(subject: string, position: integer, ...: any): (boolean|integer), any ...
---@return lpeg.Pattern
function lpeg.Cmt(pattern, f) end
return lpeg
