# Who answers for the Debian package: the form its Maintainer field takes, read both when
# the project is configured and when cpack makes the package.

# Sets OUT to what is wrong with VALUE as a Maintainer field, or to "" when it is sound:
# "Full Name <user@host>", one name (no commas, which dpkg and lintian read as a list), no
# line breaks, nothing around the angle brackets but the single space before them.
function(qv_maintainer_problem out value)
  set(name_char "[^<>,@\t\n\r]")
  set(name "[^<>,@ \t\n\r](${name_char}*[^<>,@ \t\n\r])?")
  set(address "[^<>@ \t\n\r]+@[^<>@ \t\n\r]+")
  if(value MATCHES "^${name} <${address}>$")
    set(problem "")
  else()
    set(problem "'${value}' is not of the form 'Full Name <address>' (one name, no commas, "
                "then a space and the address in angle brackets)")
  endif()
  set(${out} "${problem}" PARENT_SCOPE)
endfunction()
