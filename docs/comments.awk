# Input filter for Doxygen (awk -f comments.awk FILE), run on every public header.
#
# The headers document their interface with plain comments: "// ..." or "/* ... */" in
# front of a declaration, and "// ..." after an enumerator or a data member. Doxygen
# reads only its own comment forms, so those are rewritten here; comments that already
# are Doxygen's ("///", "//!", "/**", "/*!") pass unchanged, and comments inside
# function bodies (inline functions, templates) stay plain.
#
# A comment block at the start of a line that is followed (after blank lines) by a
# preprocessor line, a namespace or another comment describes the file rather than
# what follows. The first such block describes the file's main class (the one named
# after the file, as mpegfile.h holds MPEG::File) when that class has no comment of its
# own; otherwise it becomes the file's documentation.
#
# Line numbers are kept, so Doxygen's warnings point at the real lines.

function plain_line_comment(s) { return s ~ /^[ \t]*\/\/([^\/!]|$)/ }
function leading_line_comment(s) { return s ~ /^[ \t]*\/\// }
function plain_block_start(s) { return s ~ /^[ \t]*\/\*([^*!]|$)/ }
function doxygen_comment(s) { return s ~ /^[ \t]*(\/\/\/|\/\/!|\/\*\*|\/\*!)/ }
function blank(s) { return s ~ /^[ \t]*$/ }

# The code of a line without string and character literals and comments.
function code_of(s) {
  gsub(/\\./, "", s)
  gsub(/"[^"]*"/, "", s)
  gsub(/'[^']*'/, "", s)
  sub(/\/\/.*/, "", s)
  gsub(/\/\*([^*]|\*+[^*\/])*\*+\//, "", s)
  return s
}

# Follows the braces of line i. A brace opened by a namespace, class, struct, union,
# enum or extern "C" (on its line or the code line before) opens a scope; any other
# brace opens a body or an initialiser. Records for the line whether it starts inside
# a body (in_body[i]) and the namespaces around it (namespaces[i], "A::B").
function follow_braces(i,    c, j, ch, before, name) {
  in_body[i] = bodies > 0
  namespaces[i] = current_namespaces()
  c = code_of(line[i])
  for(j = 1; j <= length(c); j++) {
    ch = substr(c, j, 1)
    if(ch == "{") {
      before = substr(c, 1, j - 1)
      if(blank(before)) before = previous_code
      depth++
      kind[depth] = "b"
      scope_name[depth] = ""
      if(before ~ /(^|[^A-Za-z0-9_])namespace([^A-Za-z0-9_]|$)/) {
        kind[depth] = "n"
        name = before
        sub(/.*namespace[ \t]+/, "", name)
        sub(/[^A-Za-z0-9_:].*/, "", name)
        scope_name[depth] = name
      } else if(before ~ /(^|[^A-Za-z0-9_])(class|struct|union|enum|extern)([^A-Za-z0-9_]|$)/)
        kind[depth] = "s"
      if(kind[depth] == "b") bodies++
    } else if(ch == "}" && depth > 0) {
      if(kind[depth] == "b") bodies--
      depth--
    }
  }
  if(!blank(c)) previous_code = c
}

function current_namespaces(    k, path) {
  path = ""
  for(k = 1; k <= depth; k++)
    if(kind[k] == "n" && scope_name[k] != "")
      path = path (path == "" ? "" : "::") scope_name[k]
  return path
}

function at_namespace_scope(    k) {
  for(k = 1; k <= depth; k++)
    if(kind[k] != "n") return 0
  return 1
}

# The main class: the longest class or struct name, defined at namespace scope, that
# ends the file's base name (case ignored). Sets main_class (qualified) and
# main_class_commented.
function find_main_class(    i, s, name, base, p, prev) {
  base = FILENAME
  sub(/.*\//, "", base)
  sub(/\.h$/, "", base)
  base = tolower(base)
  main_class = ""
  for(i = 1; i <= n; i++) {
    s = line[i]
    if(in_body[i] || !namespace_scope[i]) continue
    if(s !~ /^[ \t]*(class|struct)[ \t]+[A-Za-z_]/ || code_of(s) ~ /;[ \t]*$/) continue
    name = s
    sub(/^[ \t]*(class|struct)[ \t]+(MIRETH_EXPORT[ \t]+)?/, "", name)
    sub(/[^A-Za-z0-9_].*/, "", name)
    p = length(base) - length(name) + 1
    if(p < 1 || substr(base, p) != tolower(name)) continue
    if(length(name) <= length(main_name)) continue
    main_name = name
    main_class = (namespaces[i] == "" ? "" : namespaces[i] "::") name
    for(prev = i - 1; prev > 0 && (blank(line[prev]) || line[prev] ~ /^[ \t]*template[ \t]*</); prev--) ;
    main_class_commented = prev > 0 && (leading_line_comment(line[prev]) || line[prev] ~ /\*\/[ \t]*$/)
  }
}

# Whether the first line after `last` that is not blank starts something the comment
# cannot document: a preprocessor line other than #define, a namespace, another
# comment, or the end of the file.
function describes_file(last,    j) {
  for(j = last + 1; j <= n && blank(line[j]); j++) ;
  if(j > n) return 1
  if(j == last + 1 && line[j] !~ /^#/) return 0
  if(line[j] ~ /^#[ \t]*define/) return 0
  return line[j] ~ /^(#|namespace[ \t]|\/\/|\/\*)/
}

# "int x; // meaning" and "Value = 1, // meaning" document what stands before them.
function trailing(s,    p) {
  if(match(s, /[;,][ \t]*\/\/([^\/!]|$)/)) {
    p = RSTART + index(substr(s, RSTART), "//") - 1
    s = substr(s, 1, p - 1) "///<" substr(s, p + 2)
  }
  return s
}

{ line[++n] = $0 }

END {
  for(i = 1; i <= n; i++) {
    namespace_scope[i] = at_namespace_scope()
    follow_braces(i)
  }
  find_main_class()
  file_described = 0

  i = 1
  while(i <= n) {
    s = line[i]
    if(in_body[i]) {
      print s
      i++
      continue
    }
    if(plain_line_comment(s)) {
      for(last = i; last < n && leading_line_comment(line[last + 1]); last++) ;
      about_file = s ~ /^\/\// && describes_file(last)
      # The main class takes the file's first such block; "\class NAME" needs a line
      # of its own, which the blank line after the block gives.
      about_class = about_file && !file_described && main_class != "" &&
                    !main_class_commented && last < n && blank(line[last + 1])
      if(about_file) file_described = 1
      if(about_class) print "/// \\class " main_class
      for(k = i; k <= last; k++) {
        t = line[k]
        if(plain_line_comment(t)) sub(/\/\//, "///", t)
        if(k == i && about_file && !about_class) sub(/\/\/\//, "/// \\file " FILENAME, t)
        print t
      }
      i = last + 1 + about_class
      continue
    }
    if(plain_block_start(s)) {
      for(last = i; last < n && line[last] !~ /\*\//; last++) ;
      about_file = s ~ /^\/\*/ && describes_file(last)
      for(k = i; k <= last; k++) {
        t = line[k]
        if(k == i) sub(/\/\*/, about_file ? "/** \\file " FILENAME : "/**", t)
        print t
      }
      i = last + 1
      continue
    }
    if(!doxygen_comment(s))
      s = trailing(s)
    print s
    i++
  }
}
