"""The files a Markdown page links or shows by a relative path: links(lines) gives each as
(line number, path).

Read as a reader's viewer reads them: inline links and images, [text](path "title") and
![alt](<path>), reference definitions ([id]: path), and HTML <a href> and <img src>. Code
(fenced blocks, indented blocks and `spans`) holds no links. Addresses with a scheme
(https:, mailto:) or from the root, and links within the page (#...), are not files; a
path's #fragment or ?query is dropped."""
import re

# ](target) after a link's or image's text: the target in <...>, or up to a space or the ).
INLINE = re.compile(r'\]\(\s*(<[^>\n]*>|[^\s)]*)(?:\s+(?:"[^"]*"|\'[^\']*\'|\([^)]*\)))?\s*\)')
REFERENCE = re.compile(r'^ {0,3}\[[^\]]+\]:\s*(<[^>\n]*>|\S+)')
HTML = re.compile(r'<(?:a|img)\b[^>]*?\b(?:href|src)\s*=\s*(?:"([^"]*)"|\'([^\']*)\')', re.I)
FENCE = re.compile(r'^ {0,3}(```+|~~~+)')
CODE_SPAN = re.compile(r'(`+)(?:(?!\1).)+?\1')


def relative_path(target):
    target = target.strip()
    if target.startswith("<") and target.endswith(">"):
        target = target[1:-1]
    target = re.split(r"[#?]", target, maxsplit=1)[0]
    if not target or target.startswith("/") or re.match(r"[A-Za-z][A-Za-z0-9+.-]*:", target):
        return None
    return target


def links(lines):
    fence = None
    previous_blank = True
    for number, line in enumerate(lines, 1):
        opening = FENCE.match(line)
        if fence is not None:
            if opening and opening.group(1)[0] == fence[0] and len(opening.group(1)) >= len(fence):
                fence = None
            continue
        if opening:
            fence = opening.group(1)
            continue
        blank = not line.strip()
        indented = line.startswith("    ") or line.startswith("\t")
        if indented and previous_blank:
            continue  # an indented code block, which goes on while lines stay indented
        previous_blank = blank
        text = CODE_SPAN.sub("", line)
        found = [m.group(1) for m in INLINE.finditer(text)]
        reference = REFERENCE.match(text)
        if reference:
            found.append(reference.group(1))
        found += [m.group(1) if m.group(1) is not None else m.group(2)
                  for m in HTML.finditer(text)]
        for target in found:
            path = relative_path(target)
            if path is not None:
                yield number, path

