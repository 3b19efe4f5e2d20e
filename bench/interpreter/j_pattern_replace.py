import re
import sys


def main():
    n = int(sys.argv[1])
    text = "ab1 cd22 e" * n
    result = re.sub(r"[0-9]+", r"<\g<0>>", text)
    print(len(result))
    print(result[-12:])
    words = ",".join(re.findall(r"[a-z]+", text))
    print(len(words))


main()
