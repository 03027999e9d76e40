#!/usr/bin/env python3
"""Reference model of the game, written independently of the C++ sources.

Reads a command script (bytes) and writes the exact transcript the game must print.
Used to derive expected transcripts and to cross-check whole games on random scripts.
"""
import ctypes
import math
import sys

LIBC = ctypes.CDLL("libc.so.6")

GOODS = [  # name, price_base, slope, stock_base, mask, unit
    ("Food        ", 19, -2, 6, 0x01, 0),
    ("Textiles    ", 20, -1, 10, 0x03, 0),
    ("Radioactives", 65, -3, 2, 0x07, 0),
    ("Slaves      ", 40, -5, 226, 0x1F, 0),
    ("Liquor/Wines", 83, -5, 251, 0x0F, 0),
    ("Luxuries    ", 196, 8, 54, 0x03, 0),
    ("Narcotics   ", 235, 29, 8, 0x78, 0),
    ("Computers   ", 154, 14, 56, 0x03, 0),
    ("Machinery   ", 117, 6, 40, 0x07, 0),
    ("Alloys      ", 78, 1, 17, 0x1F, 0),
    ("Firearms    ", 124, 13, 29, 0x07, 0),
    ("Furs        ", 176, -9, 220, 0x3F, 0),
    ("Minerals    ", 32, -1, 53, 0x03, 0),
    ("Gold        ", 97, -1, 66, 0x07, 1),
    ("Platinum    ", 171, -2, 55, 0x1F, 1),
    ("Gem-Strones ", 45, -1, 250, 0x0F, 2),
    ("Alien Items ", 53, 15, 192, 0x07, 0),
]
UNITS = ["t", "kg", "g"]
ECON = ["Rich Ind", "Average Ind", "Poor Ind", "Mainly Ind",
        "Mainly Agri", "Rich Agri", "Average Agri", "Poor Agri"]
GOV = ["Anarchy", "Feudal", "Multi-gov", "Dictatorship",
       "Communist", "Confederacy", "Democracy", "Corporate State"]
HELP = ("\nCommands are:\nBuy   tradegood ammount\nSell  tradegood ammount\n"
        "Fuel  ammount    (buy ammount LY of fuel)\nJump  planetname (limited by fuel)\n"
        "Sneak planetname (any distance - no fuel cost)\nGalhyp           (jumps to next galaxy)\n"
        "Info  planetname (prints info on system\nMkt              (shows market prices)\n"
        "Local            (lists systems within 7 light years)\n"
        "Cash number      (alters cash - cheating!)\nHold number      (change cargo bay)\n"
        "Quit or ^C       (exit)\nHelp             (display this text)\nRand             (toggle RNG)\n"
        "\nAbbreviations allowed eg. b fo 5 = Buy Food 5, m= Mkt")
BLOCK = b"ABOUSEITILETSTONLONUTHNO\0..LEXEGEZACEBISOUSESARMAINDIREA.ERATENBERALAVETIEDORQUANTEISRION\0"
SECOND = BLOCK[25:]

G = {  # grammar, bytes
}
ROWS = [
    ["fabled", "notable", "well known", "famous", "noted"],
    ["very", "mildly", "most", "reasonably", ""],
    ["ancient", "\x95", "great", "vast", "pink"],
    ["\x9E \x9D plantations", "mountains", "\x9C", "\x94 forests", "oceans"],
    ["shyness", "silliness", "mating traditions", "loathing of \x86", "love for \x86"],
    ["food blenders", "tourists", "poetry", "discos", "\x8E"],
    ["talking tree", "crab", "bat", "lobst", "\xB2"],
    ["beset", "plagued", "ravaged", "cursed", "scourged"],
    ["\x96 civil war", "\x9B \x98 \x99s", "a \x9B disease", "\x96 earthquakes", "\x96 solar activity"],
    ["its \x83 \x84", "the \xB1 \x98 \x99", "its inhabitants' \x9A \x85", "\xA1", "its \x8D \x8E"],
    ["juice", "brandy", "water", "brew", "gargle blasters"],
    ["\xB2", "\xB1 \x99", "\xB1 \xB2", "\xB1 \x9B", "\x9B \xB2"],
    ["fabulous", "exotic", "hoopy", "unusual", "exciting"],
    ["cuisine", "night life", "casinos", "sit coms", " \xA1 "],
    ["\xB0", "The planet \xB0", "The world \xB0", "This planet", "This world"],
    ["n unremarkable", " boring", " dull", " tedious", " revolting"],
    ["planet", "world", "place", "little planet", "dump"],
    ["wasp", "moth", "grub", "ant", "\xB2"],
    ["poet", "arts graduate", "yak", "snail", "slug"],
    ["tropical", "dense", "rain", "impenetrable", "exuberant"],
    ["funny", "wierd", "unusual", "strange", "peculiar"],
    ["frequent", "occasional", "unpredictable", "dreadful", "deadly"],
    ["\x82 \x81 for \x8A", "\x82 \x81 for \x8A and \x8A", "\x88 by \x89",
     "\x82 \x81 for \x8A but \x88 by \x89", "a\x90 \x91"],
    ["\x9B", "mountain", "edible", "tree", "spotted"],
    ["\x9F", "\xA0", "\x87oid", "\x93", "\x92"],
    ["ancient", "exceptional", "eccentric", "ingrained", "\x95"],
    ["killer", "deadly", "evil", "lethal", "vicious"],
    ["parking meters", "dust clouds", "ice bergs", "rock formations", "volcanoes"],
    ["plant", "tulip", "banana", "corn", "\xB2weed"],
    ["\xB2", "\xB1 \xB2", "\xB1 \x9B", "inhabitant", "\xB1 \xB2"],
    ["shrew", "beast", "bison", "snake", "wolf"],
    ["leopard", "cat", "monkey", "goat", "fish"],
    ["\x8C \x8B", "\xB1 \x9F \xA2", "its \x8D \xA0 \xA2", "\xA3 \xA4", "\x8C \x8B"],
    ["meat", "cutlet", "steak", "burgers", "soup"],
    ["ice", "mud", "Zero-G", "vacuum", "\xB1 ultra"],
    ["hockey", "cricket", "karate", "polo", "tennis"],
]
ROWS = [[o.encode("latin-1") for o in row] for row in ROWS]


def gen_system(seed):
    s0, s1, s2 = seed
    sysd = {}
    longname = s0 & 0x40
    sysd["x"] = s1 >> 8
    sysd["y"] = s0 >> 8
    gov = (s1 >> 3) & 7
    eco = (s0 >> 8) & 7
    if gov <= 1:
        eco |= 2
    sysd["gov"], sysd["eco"] = gov, eco
    tl = ((s1 >> 8) & 3) + (eco ^ 7) + (gov >> 1) + (gov & 1)
    sysd["tl"] = tl
    pop = 4 * tl + eco + gov + 1
    sysd["pop"] = pop
    sysd["turn"] = ((eco ^ 7) + 3) * (gov + 4) * pop * 8
    sysd["rad"] = 256 * (((s2 >> 8) & 15) + 11) + sysd["x"]
    sysd["ds"] = [s1 & 255, s1 >> 8, s2 & 255, s2 >> 8]
    pairs = [(s2 >> 8) & 31]

    def step(a, b, c):
        return b, c, (a + b + c) & 0xFFFF
    for _ in range(3):
        s0, s1, s2 = step(s0, s1, s2)
        pairs.append((s2 >> 8) & 31)
    s0, s1, s2 = step(s0, s1, s2)
    n = pairs if longname else pairs[:3]
    name = b"".join(SECOND[2 * k:2 * k + 2] for k in n).replace(b".", b"")
    sysd["name"] = name
    return sysd, (s0, s1, s2)


def rotb(b):
    return ((b << 1) & 0xFF) | (b >> 7)


def galaxy(n):
    seed = (0x5A4A, 0x0248, 0xB753)
    for _ in range(1, n):
        seed = tuple((rotb(w >> 8) << 8) | rotb(w & 255) for w in seed)
    out = []
    for _ in range(256):
        s, seed = gen_system(seed)
        out.append(s)
    return out


def market(fl, eco):
    q, p = [], []
    for name, pb, sl, sb, mk, un in GOODS:
        c = fl & mk
        e = eco * sl
        qq = (sb + c - e) % 256
        if qq >= 128:
            qq = 0
        q.append(qq & 63)
        p.append(4 * ((pb + c + e) % 256))
    q[16] = 0
    return q, p


def dist(a, b):
    dx, dy = a["x"] - b["x"], a["y"] - b["y"]
    return int(math.floor(4 * math.sqrt(dx * dx + (dy * dy) // 4) + 0.5))


def fmt1(v):
    return "%.1f" % v


def atoi16(t):
    i = 0
    while i < len(t) and t[i] in b" \t\n\v\f\r":
        i += 1
    neg = False
    if i < len(t) and t[i] in b"+-":
        neg = t[i] == ord("-")
        i += 1
    v = 0
    while i < len(t) and 48 <= t[i] <= 57:
        v = v * 10 + t[i] - 48
        i += 1
    return (-v if neg else v) % 65536


def atof(t):
    i = 0
    while i < len(t) and t[i] in b" \t\n\v\f\r":
        i += 1
    st = i
    if i < len(t) and t[i] in b"+-":
        i += 1
    j = i
    nd = 0
    while j < len(t) and 48 <= t[j] <= 57:
        j += 1
        nd += 1
    if j < len(t) and t[j] == ord("."):
        j += 1
        while j < len(t) and 48 <= t[j] <= 57:
            j += 1
            nd += 1
    if nd == 0:
        return 0.0
    k = j
    if k < len(t) and t[k] in b"eE":
        k += 1
        if k < len(t) and t[k] in b"+-":
            k += 1
        if k < len(t) and 48 <= t[k] <= 57:
            while k < len(t) and 48 <= t[k] <= 57:
                k += 1
            j = k
    try:
        return float(t[st:j].decode())
    except OverflowError:
        return math.inf


def clamp32(v):
    if math.isnan(v):
        return 0
    if v >= 2147483647:
        return 2147483647
    if v <= -2147483648:
        return -2147483648
    return int(v)  # toward zero


def up(c):
    return c - 32 if 97 <= c <= 122 else c


def isprefix(w, t):
    if not w:
        return False
    if len(w) > len(t):
        return False
    return all(up(a) == up(b) for a, b in zip(w, t))


def split(line):
    i = 0
    while i < len(line) and line[i] == 32:
        i += 1
    if i == len(line):
        return b"", b""
    j = i
    while j < len(line) and line[j] != 32:
        j += 1
    return line[i:j], line[j + 1:]


class Game:
    def __init__(self):
        self.o = []
        self.native = 1
        self.o.append("\nWelcome to Quorvantix 1.4.\n")
        LIBC.srand(12345)
        self.own = 12344
        self.gal = 1
        self.sys = galaxy(1)
        self.cur = 7
        self.mq, self.mp = market(0, self.sys[7]["eco"])
        self.fuel = 70
        self.cargo = [0] * 17
        self.hold = 0
        self.cash = 0
        self.quit = False
        for line in (b"hold 20", b"cash +100", b"help"):
            self.dispatch(line)

    def w(self, s):
        self.o.append(s)

    def draw(self):
        if self.native:
            return LIBC.rand()
        r = (3677 * self.own + 3680) & 0xFFFF
        self.own = (r - 1) & 0xFFFF
        return r

    def dispatch(self, line):
        word, rest = split(line)
        cmds = [b"buy", b"sell", b"fuel", b"jump", b"cash", b"mkt", b"help", b"hold",
                b"sneak", b"local", b"info", b"galhyp", b"quit", b"rand"]
        for c in cmds:
            if isprefix(word, c):
                getattr(self, "c_" + c.decode())(rest)
                return
        self.w("\n Bad command (" + word.decode("latin-1") + ")")

    def c_help(self, rest):
        self.w(HELP)

    def c_quit(self, rest):
        self.quit = True

    def c_rand(self, rest):
        self.native = 0 if self.native else 1

    def c_cash(self, rest):
        a = clamp32(atof(rest) * 10.0)
        if a == 0:
            self.w("Number not understood")
            return
        self.cash = max(-2**31, min(2**31 - 1, self.cash + a))

    def tonnage(self):
        return sum(self.cargo[i] for i in range(17) if GOODS[i][5] == 0) & 0xFFFF

    def c_hold(self, rest):
        size = atoi16(rest)
        t = self.tonnage()
        if t > size:
            self.w("\nHold too full")
            return
        self.hold = size - t

    def c_mkt(self, rest):
        for i in range(17):
            self.w("\n" + GOODS[i][0] + "   " + fmt1(self.mp[i] / 10) + "   %d" % self.mq[i]
                   + UNITS[GOODS[i][5]] + "   %d" % self.cargo[i])
        h = self.hold - 65536 if self.hold >= 32768 else self.hold
        self.w("\nFuel :" + fmt1(self.fuel / 10) + "      Holdspace :%dt" % h)

    def find(self, word):
        best, bd = self.cur, 9999
        for i in range(256):
            if isprefix(word, self.sys[i]["name"]):
                d = dist(self.sys[self.cur], self.sys[i])
                if d < bd:
                    best, bd = i, d
        return best

    def c_local(self, rest):
        self.w("Galaxy number %d" % self.gal)
        for s in self.sys:
            d = dist(self.sys[self.cur], s)
            if d <= 70:
                self.w("\n * " if d <= self.fuel else "\n - ")
                self.w("%10s TL: %2d %12s %15s" % (s["name"].decode(), s["tl"] + 1,
                                                    ECON[s["eco"]], GOV[s["gov"]]))
                self.w(" (" + fmt1(d / 10) + " LY)")

    def c_info(self, rest):
        self.report(self.sys[self.find(rest)])

    def report(self, s):
        self.w("\n\nSystem:  " + s["name"].decode())
        self.w("\nPosition (%d,%d)" % (s["x"], s["y"]))
        self.w("\nEconomy: (%d) %s" % (s["eco"], ECON[s["eco"]]))
        self.w("\nGovernment: (%d) %s" % (s["gov"], GOV[s["gov"]]))
        self.w("\nTech Level: %2d" % (s["tl"] + 1))
        self.w("\nTurnover: %d\nRadius: %d\nPopulation: %d Billion" % (s["turn"], s["rad"], s["pop"] >> 3))
        self.w("\n")
        self.ds = list(s["ds"])
        self.expand(b"\x8F is \x97.", s)

    def drand(self):
        r0, r1, r2, r3 = self.ds
        x = (2 * r0) & 255
        a = x + r2 + (1 if r0 > 127 else 0)
        r0 = a & 255
        r2 = x
        a >>= 8
        x = r1
        a = (a + x + r3) & 255
        r1 = a
        r3 = x
        self.ds = [r0, r1, r2, r3]
        return a

    def expand(self, t, s):
        for c in t:
            if c < 0x80:
                self.w(chr(c))
            elif 0x81 <= c <= 0xA4:
                r = self.drand()
                opt = (r >= 0x33) + (r >= 0x66) + (r >= 0x99) + (r >= 0xCC)
                self.expand(ROWS[c - 0x81][opt], s)
            elif c == 0xB0 or c == 0xB1:
                nm = s["name"].decode()
                if c == 0xB1 and len(nm) > 1 and nm[-1] in "EI":
                    nm = nm[:-1]
                self.w(nm[0] + nm[1:].lower())
                if c == 0xB1:
                    self.w("ian")
            elif c == 0xB2:
                n = self.drand() & 3
                for i in range(n + 1):
                    p = self.drand() & 0x3E
                    if BLOCK[p] not in (0, ord(".")):
                        self.w(chr(BLOCK[p]))
                    if i >= 1 and BLOCK[p + 1] != ord("."):
                        self.w(chr(BLOCK[p + 1]))
            else:
                self.w("<bad char in data [%X]>" % c)
                return

    def c_jump(self, rest):
        dest = self.find(rest)
        if dest == self.cur:
            self.w("\nBad jump")
            return
        d = dist(self.sys[self.cur], self.sys[dest])
        if d > self.fuel:
            self.w("\nJump to far")
            return
        self.fuel -= d
        self.cur = dest
        self.mq, self.mp = market(self.draw() & 255, self.sys[dest]["eco"])
        self.report(self.sys[dest])

    def c_sneak(self, rest):
        f = self.fuel
        self.fuel = 666
        self.c_jump(rest)
        self.fuel = f

    def c_galhyp(self, rest):
        self.gal = 1 if self.gal == 8 else self.gal + 1
        self.sys = galaxy(self.gal)

    def goods_arg(self, rest):
        word, rest = split(rest)
        word = word[:19]
        amount = atoi16(rest) or 1
        for i in range(17):
            if isprefix(word, GOODS[i][0].encode()):
                return i, amount
        return None, amount

    def c_buy(self, rest):
        i, a = self.goods_arg(rest)
        if i is None:
            self.w("\nUnknown trade good")
            return
        n = 0
        if self.cash >= 0:
            n = min(self.mq[i], a)
            if GOODS[i][5] == 0:
                n = min(self.hold, n)
            n = min(n, self.cash // self.mp[i], 65535 - self.cargo[i])
            self.cargo[i] += n
            self.mq[i] -= n
            self.cash -= n * self.mp[i]
            if GOODS[i][5] == 0:
                self.hold -= n
        self.trade_msg("buy", "Buying", i, n)

    def c_sell(self, rest):
        i, a = self.goods_arg(rest)
        if i is None:
            self.w("\nUnknown trade good")
            return
        n = min(self.cargo[i], a, 65535 - self.mq[i], (2**31 - 1 - self.cash) // self.mp[i])
        self.cargo[i] -= n
        self.mq[i] += n
        if GOODS[i][5] == 0:
            self.hold += n
        self.cash += n * self.mp[i]
        self.trade_msg("sell", "Selling", i, n)

    def trade_msg(self, verb, ing, i, n):
        if n == 0:
            self.w("Cannot %s any " % verb + GOODS[i][0])
        else:
            shown = n - 65536 if n >= 32768 else n
            self.w("\n%s %d%s of %s" % (ing, shown, UNITS[GOODS[i][5]], GOODS[i][0]))

    def c_fuel(self, rest):
        t = clamp32(math.floor(10.0 * atof(rest)) if math.isfinite(atof(rest)) else (
            math.inf if atof(rest) > 0 else -math.inf)) % 65536
        if self.fuel + t > 70:
            t = 70 - self.fuel
        if t * 2 > self.cash:
            t = self.cash // 2 if self.cash >= 0 else 0
        self.fuel += t
        self.cash -= 2 * t
        if t == 0:
            self.w("\nCan't buy any fuel")
        self.w("\nBuying " + fmt1(t / 10) + "LY fuel")


def lines_of(data):
    pos = 0
    while pos < len(data):
        nl = data.find(b"\n", pos)
        if nl < 0:
            yield data[pos:]
            return
        line = data[pos:nl]
        if line.endswith(b"\r"):
            line = line[:-1]
        yield line
        pos = nl + 1


def play(data):
    g = Game()
    for line in lines_of(data):
        g.w("\n\nCash :" + fmt1(g.cash / 10) + ">")
        if len(line) > 19:
            g.w("\nLine too long (19 characters at most)")
            continue
        z = line.find(b"\0")
        if z >= 0:
            line = line[:z]
        g.dispatch(line)
        if g.quit:
            break
    if not g.quit:
        g.w("\n\nCash :" + fmt1(g.cash / 10) + ">")
    return "".join(g.o).encode("latin-1")


if __name__ == "__main__":
    sys.stdout.buffer.write(play(sys.stdin.buffer.read()))
