import sys


def main():
    n = int(sys.argv[1])
    words = {}
    for i in range(1, n + 1):
        words[f"k{i}"] = i
    total = 0
    for i in range(1, n + 1):
        key = f"k{i}"
        total += words[key]
    print(total)
    print(words[key])


main()
