import sys


def main():
    n = int(sys.argv[1])
    unit = ("abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
            "の日本語テキストです。cat0123456789abcdefghijklmnopqrstu")
    text = unit * 10000
    found = 0
    for i in range(1, n + 1):
        if text.find("zzz") >= 0:
            found += 1
        if i % 2 == 1:
            text = text.replace("cat", "dog")
        else:
            text = text.replace("dog", "cat")
    print(len(text))
    print(text.count("cat"))
    print(found)


main()
