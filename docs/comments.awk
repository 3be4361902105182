# Input filter for Doxygen (awk -f comments.awk FILE). The public headers document
# their interface with plain comments: "// ..." or "/* ... */" in front of a
# declaration, and "// ..." after an enumerator or a data member. Doxygen reads only
# its own comment forms, so they are rewritten here; comments that already are
# Doxygen's ("///", "//!", "/**", "/*!") pass unchanged. A comment block at the start
# of a line that is followed (after blank lines) by a preprocessor line, a namespace or
# another comment block describes the file rather than what follows, and becomes the
# file's documentation. Comments inside function bodies (inline functions and
# templates) stay plain comments. Line numbers are kept.

function leading_line_comment(s) { return s ~ /^[ \t]*\/\// }
function plain_line_comment(s) { return s ~ /^[ \t]*\/\/([^\/!]|$)/ }
function plain_block_start(s) { return s ~ /^[ \t]*\/\*([^*!]|$)/ }
function doxygen_comment(s) { return s ~ /^[ \t]*(\/\/\/|\/\/!|\/\*\*|\/\*!)/ }

# Whether the first line after `last` that is not blank starts something the comment
# cannot document: a preprocessor line other than #define, a namespace, another
# comment block, or the end of the file.
function describes_file(last,    j) {
  for(j = last + 1; j <= n && line[j] ~ /^[ \t]*$/; j++) ;
  if(j > n) return 1
  if(j == last + 1 && line[j] !~ /^#/) return 0
  if(line[j] ~ /^#[ \t]*define/) return 0
  return line[j] ~ /^(#|namespace[ \t]|\/\/|\/\*)/
}

{ line[++n] = $0 }

# The code of a line without string and character literals and comments.
function code_of(s) {
  gsub(/\\./, "", s)
  gsub(/"[^"]*"/, "", s)
  gsub(/'[^']*'/, "", s)
  sub(/\/\/.*/, "", s)
  gsub(/\/\*([^*]|\*+[^*\/])*\*+\//, "", s)
  return s
}

# Follows the braces of a line: a brace opened by a namespace, class, struct, union,
# enum or extern "C" (on its line or the code line before) opens a scope whose
# comments are documentation; any other brace opens a body (or an initialiser), where
# they are not.
function follow_braces(s,    c, j, ch, before) {
  c = code_of(s)
  for(j = 1; j <= length(c); j++) {
    ch = substr(c, j, 1)
    if(ch == "{") {
      before = substr(c, 1, j - 1)
      if(before ~ /^[ \t]*$/) before = previous_code
      stack[++depth] = before ~ /(^|[^A-Za-z0-9_])(namespace|class|struct|union|enum|extern)([^A-Za-z0-9_]|$)/ ? "s" : "b"
      if(stack[depth] == "b") bodies++
    } else if(ch == "}" && depth > 0) {
      if(stack[depth] == "b") bodies--
      depth--
    }
  }
  if(c !~ /^[ \t]*$/) previous_code = c
}

END {
  i = 1
  while(i <= n) {
    s = line[i]
    if(bodies > 0) {
      follow_braces(s)
      print s
      i++
      continue
    }
    if(plain_line_comment(s)) {
      for(last = i; last < n && leading_line_comment(line[last + 1]); last++) ;
      file_doc = s ~ /^\/\// && describes_file(last)
      for(k = i; k <= last; k++) {
        t = line[k]
        if(plain_line_comment(t)) sub(/\/\//, "///", t)
        if(k == i && file_doc) sub(/\/\/\//, "/// \\file " FILENAME, t)
        print t
      }
      i = last + 1
      continue
    }
    if(plain_block_start(s)) {
      for(last = i; last < n && line[last] !~ /\*\//; last++) ;
      file_doc = s ~ /^\/\*/ && describes_file(last)
      for(k = i; k <= last; k++) {
        t = line[k]
        if(k == i) sub(/\/\*/, file_doc ? "/** \\file " FILENAME : "/**", t)
        print t
      }
      i = last + 1
      continue
    }
    follow_braces(s)
    if(!doxygen_comment(s))
      s = trailing(s)
    print s
    i++
  }
}

# "int x; // meaning" and "Value = 1, // meaning" document what stands before them.
function trailing(s,    p) {
  if(match(s, /[;,][ \t]*\/\/([^\/!]|$)/)) {
    p = RSTART + index(substr(s, RSTART), "//") - 1
    s = substr(s, 1, p - 1) "///<" substr(s, p + 2)
  }
  return s
}
