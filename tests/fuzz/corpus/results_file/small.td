6,3
cw 0,43
cw 5,244
0,0,<B>Date</B>
0,1,12/12/26
3,1,<a href="x">x, y</a>
4,2,cr	lf
